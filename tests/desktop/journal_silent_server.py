#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""journal_silent_server.py EXAMORA SERVER_HOST TEST_FILE

The whole program with its journal on a PostgreSQL server that takes the connection and then
says nothing (its main process stopped with SIGSTOP): a pupil takes the test to its end, sees
the results and leaves with "Выход". The program must end within EXIT_BOUND seconds, the record
stay in the local outbox, and at the next start, with the server answering again, reach the
server once. SERVER_HOST is the journal tests' server (tests/journal/journalserverhost.cpp)."""

import os
import signal
import sqlite3
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktopsession import DesktopSession, Timeout, wait_for  # noqa: E402
from a11y_walk import close, descendants, find, find_app, new_window, press, window_key, \
    windows  # noqa: E402

TIMEOUT = 90.0
# The program waits 200 ms for its journal threads; the rest is the process's own end and this
# side's polling. A wait on the silent server would take the 5 s connect timeout at the least.
EXIT_BOUND = 2.0
PSQL = '/usr/lib/postgresql/15/bin/psql'


def server_ids(port, database):
    out = subprocess.run([PSQL, '-X', '-q', '-A', '-t', '-h', '127.0.0.1', '-p', str(port),
                          '-U', 'examora_admin', '-d', database, '-c', 'SELECT id FROM results'],
                         check=True, capture_output=True, text=True, timeout=30).stdout
    return out.split()


def local_journal(path, sql):
    db = sqlite3.connect(f'file:{path}?mode=ro', uri=True)
    try:
        return [row[0] for row in db.execute(sql)]
    finally:
        db.close()


def start(session, examora, args):
    p = session.start([examora] + args)
    app = wait_for('Examora on the accessibility bus', lambda: find_app('Examora'), TIMEOUT,
                   process=p)
    main = wait_for('main window', lambda: next(iter(windows(app)), None), TIMEOUT, process=p)
    return p, app, main


def take_test_and_leave(session, examora, test_file):
    p, app, main = start(session, examora, [test_file])
    total = wait_for('the test opened from the command line', lambda: (
        lambda t: t if t and t.queryText().getText(0, -1) not in ('', '0') else None)(
            find(main, 'text', 'Всего')), TIMEOUT)
    question = find(main, 'text', 'Вопрос')
    shown = lambda: question.queryText().getText(0, -1)
    for _ in range(int(total.queryText().getText(0, -1))):
        now = shown()
        press(find(main, 'push button', '1'))
        wait_for('the answer taken', lambda: shown() != now, TIMEOUT)
    before = {window_key(w) for w in windows(app)}
    press(find(main, 'push button', 'Результаты'))
    results = new_window(app, before, 'results window')
    line = next((a.name for a in descendants(results)
                 if 'на этом компьютере' in (a.name or '')), None)
    print(f'results: {line!r}')
    close(app, results, window_key(results))
    exit_button = find(main, 'push button', 'Выход')
    pressed = time.monotonic()
    press(exit_button)
    try:
        p.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        p.kill()
        raise Timeout('Examora did not end after "Выход"')
    return time.monotonic() - pressed, line


def main():
    examora, server_host, test_file = (os.path.abspath(a) for a in sys.argv[1:4])
    host = subprocess.Popen([server_host], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True)
    failures = []
    postmaster = 0
    try:
        port, database, postmaster = host.stdout.readline().split()
        postmaster = int(postmaster)
        with DesktopSession(window_manager=True, accessibility=True) as session:
            os.environ.update({k: session.env[k] for k in ('DISPLAY', 'DBUS_SESSION_BUS_ADDRESS')})
            import pyatspi  # noqa: F401  (reads the bus address from the environment)
            data = os.path.join(session.tmp, 'data')
            config = session.env['XDG_CONFIG_HOME']
            os.makedirs(os.path.join(config, 'Examora'))
            with open(os.path.join(config, 'Examora', 'Examora.ini'), 'w') as f:
                f.write(f'[Journal]\nPlace=server\nHost=127.0.0.1\nPort={port}\n'
                        f'Database={database}\nUser=examora_admin\n')
            session.env.update({'XDG_DATA_HOME': data,
                                'XDG_DATA_DIRS': os.path.join(session.tmp, 'none'),
                                'XDG_CONFIG_DIRS': os.path.join(session.tmp, 'none')})
            journal = os.path.join(data, 'Examora', 'journal.sqlite')

            os.kill(postmaster, signal.SIGSTOP)
            took, line = take_test_and_leave(session, examora, test_file)
            if not line:
                failures.append('the results do not say the record is kept on this computer')
            print(f'"Выход" to the end of the process with the server silent: {took:.3f} s')
            if took > EXIT_BOUND:
                failures.append(f'the program took {took:.3f} s to end, over {EXIT_BOUND} s')
            recorded = local_journal(journal, 'SELECT id FROM results')
            waiting = local_journal(journal, 'SELECT result_id FROM outbox')
            if len(recorded) != 1 or waiting != recorded:
                failures.append(f'local journal after the silent server: records {recorded}, '
                                f'outbox {waiting}')

            os.kill(postmaster, signal.SIGCONT)
            p, app, main_window = start(session, examora, [])
            try:
                wait_for('the record on the server', lambda: server_ids(port, database), 30)
                wait_for('an empty outbox',
                         lambda: not local_journal(journal, 'SELECT result_id FROM outbox'), 30)
            except Timeout as e:
                failures.append(str(e))
            delivered = server_ids(port, database)
            print(f'on the server after the next start: {delivered}')
            if [i.lower() for i in delivered] != [i.lower() for i in recorded]:
                failures.append(f'server holds {delivered}, the local journal {recorded}')
            press(find(main_window, 'push button', 'Выход'))
            p.wait(TIMEOUT)
    except Timeout as e:
        failures.append(str(e))
    finally:
        if postmaster:
            os.kill(postmaster, signal.SIGCONT)
        host.stdin.close()
        host.wait(120)
    for f in failures:
        print('FAIL: ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
