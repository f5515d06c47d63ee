#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""a11y_walk.py EXAMORA PLAYER EXAMPLES_DIR

Runs both programs on a private desktop with the accessibility bus, as a screen reader sees them,
and opens every window they have: each command of the main window's menu, the results of a test
taken to its end, and the player's three forms. Fails when any window holds a control that takes
input but has no name, a combo box named by a value it holds, a control announced in the wrong
role, or when a window does not appear."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktopsession import DesktopSession, Timeout, wait_for  # noqa: E402

INTERACTIVE = {'push button', 'text', 'check box', 'radio button', 'combo box', 'spin button',
               'list', 'table', 'tree table', 'slider', 'page tab', 'toggle button', 'entry',
               'password text', 'menu item', 'tree', 'list item', 'link'}
# Menu commands that end the program or open the desktop's own file dialog, not a window of
# the program's.
SKIP_COMMANDS = {'Выход', 'Открыть...'}
CLOSE_BUTTONS = ('Закрыть', 'OK', 'ОК', 'Отмена', 'Cancel')
# Generous: each wait polls and ends as soon as its answer comes; a loaded machine is slow to start.
TIMEOUT = 90.0

ANSWERS = [f'{n} - й ответ' for n in range(1, 5)]
FILE_DIALOG = ([('combo box', 'Перейти к'), ('combo box', 'Типы файлов')], {})
# What a screen reader hears in a window besides a name for each control, by the command that
# opens it: the controls that must be there as (role, name), and how many of a role it holds.
# The right-answer buttons are one choice of four: radio buttons, not check boxes.
HEARD = {
    'main': ([('push button', str(n)) for n in range(1, 5)] + [('text', 'Всего')], {}),
    'Создать тест': ([('radio button', a) for a in ANSWERS], {'radio button': 4, 'check box': 0}),
    'Редактировать тест': ([('radio button', a) for a in ANSWERS],
                           {'radio button': 4, 'check box': 0}),
    'Настройки...': ([('check box', 'Спрашивать имя ученика'),
                      ('radio button', 'На этом компьютере'),
                      ('radio button', 'На сервере PostgreSQL (для всего класса)')], {}),
    'Журнал результатов...': ([('combo box', 'Тест'), ('check box', 'Только за период')], {}),
    'Импорт теста...': FILE_DIALOG,
    'Экспорт теста...': FILE_DIALOG,
    'Проверить тест...': FILE_DIALOG,
}

failures = []


def role(a):
    try:
        return a.getRoleName()
    except Exception:
        return ''


def children(a):
    try:
        return [a.getChildAtIndex(i) for i in range(a.childCount)]
    except Exception:
        return []


def descendants(a):
    for c in children(a):
        if c is None:
            continue
        yield c
        yield from descendants(c)


def showing(a):
    import pyatspi
    try:
        return a.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find_app(name):
    import pyatspi
    desk = pyatspi.Registry.getDesktop(0)
    for a in children(desk):
        if a is not None and a.name == name:
            return a
    return None


def windows(app):
    return [w for w in children(app) if w is not None and showing(w)]


def window_key(w):
    return (role(w), w.name)


def check_window(w, where, heard=None):
    """Every interactive control of the window that is on screen has a name, a combo box's name is
    none of its values, and the controls in heard are there in their roles."""
    unnamed = []
    seen = []
    for a in descendants(w):
        r = role(a)
        if r not in INTERACTIVE or not showing(a):
            continue
        # The entries of a menu bar's closed menus are not on screen; they are named anyway.
        seen.append((r, a.name))
        if not (a.name or '').strip():
            try:
                text = a.queryText().getText(0, 40)
            except Exception:
                text = ''
            unnamed.append(f'{r}' + (f' (text {text!r})' if text else ''))
        if r == 'combo box':
            values = {i.name for i in descendants(a) if role(i) == 'list item'}
            if a.name in values:
                failures.append(f'{where} / {w.name}: combo box named by its value {a.name!r}')
    print(f'{where}: {role(w)} {w.name!r}: {len(seen)} controls' +
          (f', {len(unnamed)} without a name' if unnamed else ''))
    for u in unnamed:
        failures.append(f'{where} / {w.name}: {u} has no name')
    if not seen:
        failures.append(f'{where} / {w.name}: no controls seen on the accessibility bus')
    controls, counts = heard or ([], {})
    for r, name in controls:
        if (r, name) not in seen:
            as_what = sorted({x for x, n in seen if n == name})
            failures.append(f'{where} / {w.name}: no {r} {name!r}' +
                            (f' (heard as {", ".join(as_what)})' if as_what else ''))
    for r, n in counts.items():
        got = sum(1 for x, _ in seen if x == r)
        if got != n:
            failures.append(f'{where} / {w.name}: {got} {r} controls, not {n}')


def press(a):
    """Runs the control's first action. A modal window it opens holds the reply back, so a late
    reply is expected and not waited for."""
    import pyatspi
    pyatspi.setTimeout(500, 500)
    try:
        a.queryAction().doAction(0)
    except Exception:
        pass
    finally:
        pyatspi.setTimeout(25000, 25000)


def find(root, r, name):
    for a in descendants(root):
        if role(a) == r and a.name == name:
            return a
    return None


def new_window(app, before, what):
    return wait_for(what, lambda: next(
        (w for w in windows(app) if window_key(w) not in before), None), TIMEOUT)


def close(app, w, key):
    """Escape first, as a user would; else a closing button of the window."""
    import pyatspi
    try:
        w.queryComponent().grabFocus()
    except Exception:
        pass
    pyatspi.Registry.generateKeyboardEvent(0xff1b, None, pyatspi.KEY_SYM)
    gone = lambda: key not in {window_key(x) for x in windows(app)}
    try:
        wait_for('window closing', gone, 5)
        return
    except Timeout:
        pass
    for name in CLOSE_BUTTONS:
        b = find(w, 'push button', name)
        if b is not None:
            press(b)
            break
    wait_for(f'window {key[1]!r} closing', gone, TIMEOUT)


def walk_examora(session, program, examples):
    p = session.start([program, os.path.join(examples, 'capitals.exm')], extra_env={
        # A desktop without a browser: help opens in the program's own window.
        'XDG_DATA_HOME': os.path.join(session.tmp, 'data'),
        'XDG_DATA_DIRS': os.path.join(session.tmp, 'none'),
        'XDG_CONFIG_HOME': os.path.join(session.tmp, 'config'),
        'XDG_CONFIG_DIRS': os.path.join(session.tmp, 'none'),
    })
    app = wait_for('Examora on the accessibility bus', lambda: find_app('Examora'), TIMEOUT)
    main = wait_for('main window', lambda: next(iter(windows(app)), None), TIMEOUT)
    total = wait_for('the test opened from the command line', lambda: (
        lambda t: t if t and t.queryText().getText(0, -1) not in ('', '0') else None)(
            find(main, 'text', 'Всего')), TIMEOUT)
    check_window(main, 'Examora', HEARD['main'])

    commands = [a for a in descendants(main)
                if role(a) == 'menu item' and not any(role(c) == 'popup menu' for c in children(a))
                and not any(role(c) == 'menu item' for c in children(a))]
    commands = [c for c in commands if c.name not in SKIP_COMMANDS]
    if not commands:
        failures.append('Examora: no menu commands found')
    for command in commands:
        name = command.name
        before = {window_key(w) for w in windows(app)}
        press(command)
        try:
            w = new_window(app, before, f'window from {name!r}')
        except Timeout as e:
            failures.append(f'Examora: {e}')
            continue
        check_window(w, f'Examora > {name}', HEARD.get(name))
        if name == 'Помощь' and (w.name != 'Examora: как пройти тест' or
                                 not any(a.name == 'Текст справки' for a in descendants(w))):
            failures.append(f'Examora > Помощь: not the help window on the help page: {w.name!r}')
        close(app, w, window_key(w))

    def ask_for_results(what, label):
        before = {window_key(w) for w in windows(app)}
        press(find(main, 'push button', 'Результаты'))
        try:
            w = new_window(app, before, what)
            check_window(w, label)
            close(app, w, window_key(w))
        except Timeout as e:
            failures.append(f'Examora: {e}')

    # The results window: answer every question, then ask for the result.
    # A message box: the result asked for before every question is answered.
    ask_for_results('warning before the last answer', 'Examora > Результаты too early')

    # A pressed button clicks a moment later: each answer is awaited before the next.
    question = find(main, 'text', 'Вопрос')
    shown = lambda: question.queryText().getText(0, -1)
    for _ in range(int(total.queryText().getText(0, -1))):
        now = shown()
        press(find(main, 'push button', '1'))
        wait_for('the answer taken', lambda: shown() != now, TIMEOUT)
    ask_for_results('results window', 'Examora > Результаты')
    press(find(main, 'push button', 'Выход'))
    try:
        p.wait(TIMEOUT)
    except Exception:
        failures.append('Examora did not end with "Выход"')


def walk_player(session, program):
    quiz = os.path.join(session.tmp, 'quiz')
    os.mkdir(quiz)
    with open(os.path.join(quiz, 'text.txt'), 'wb') as f:
        f.write('Вступление.\r\n'.encode('cp1251'))
    with open(os.path.join(quiz, 'questions.txt'), 'wb') as f:
        f.write('Сколько будет 2 + 2?\r\n3\r\n4\r\n5\r\n2\r\n'.encode('cp1251'))
    p = session.start([program], cwd=quiz)
    # Qt names the application after its program file.
    name = os.path.basename(program)
    app = wait_for('player on the accessibility bus', lambda: find_app(name), TIMEOUT)
    intro = wait_for('Form2', lambda: next((w for w in windows(app) if w.name == 'Form2'), None),
                     TIMEOUT)
    check_window(intro, 'player')
    press(find(intro, 'push button', 'Начать тест'))
    question = wait_for('Form1', lambda: next(
        (w for w in windows(app) if w.name == 'Form1'), None), TIMEOUT)
    wait_for('options', lambda: find(question, 'radio button', '4'), TIMEOUT)
    check_window(question, 'player')
    press(find(question, 'radio button', '4'))
    press(find(question, 'push button', 'Далее >>'))
    mark = wait_for('Form3', lambda: next((w for w in windows(app) if w.name == 'Form3'), None),
                    TIMEOUT)
    # The mark window holds only labels; what it says must be on the bus.
    labels = [a.name for a in descendants(mark) if role(a) == 'label']
    print(f'player: frame \'Form3\': labels {labels}')
    if 'Ваша оценка:' not in labels or '5' not in labels:
        failures.append(f'player / Form3: labels {labels}')
    p.terminate()


def main():
    examora, player, examples = (os.path.abspath(a) for a in sys.argv[1:4])
    with DesktopSession(window_manager=True, accessibility=True) as session:
        os.environ.update({k: session.env[k] for k in ('DISPLAY', 'DBUS_SESSION_BUS_ADDRESS')})
        import pyatspi  # noqa: F401  (reads the bus address from the environment)
        for walk in (lambda: walk_examora(session, examora, examples),
                     lambda: walk_player(session, player)):
            try:
                walk()
            except Timeout as e:
                failures.append(str(e))
    for f in failures:
        print('FAIL: ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
