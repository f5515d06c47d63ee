#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""player_frame.py PLAYER

Runs the player under a real window manager (openbox) and checks that each of its three windows
has its designed outer frame, position and size, once the window manager has framed it, and that
its window class is the one its desktop entry names (so the desktop files the window under it)."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktopsession import DesktopSession, Timeout, wait_for  # noqa: E402

# Outer frame: left, top, width, height; and a point of the button that leads on.
FORMS = [
    ('Form2', (171, 119, 546, 388), (224 + 37, 328 + 12)),
    ('Form1', (184, 113, 547, 396), (392 + 37, 336 + 12)),
    ('Form3', (323, 180, 208, 110), None),
]


def run(session, *args):
    return subprocess.run(args, env=session.env, capture_output=True, text=True,
                          timeout=30).stdout


def window(session, title):
    ids = run(session, 'xdotool', 'search', '--onlyvisible', '--name', f'^{title}$').split()
    return ids[0] if ids else None


def startup_wm_class():
    entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'packaging',
                         'examora-player.desktop.in')
    with open(entry, encoding='utf-8') as f:
        return re.search(r'^StartupWMClass=(.*)$', f.read(), re.M).group(1)


def outer(session, wid):
    """The frame's left, top, width, height, or None while the frame is not known yet."""
    extents = re.search(r'= (\d+), (\d+), (\d+), (\d+)',
                        run(session, 'xprop', '-id', wid, '_NET_FRAME_EXTENTS'))
    if not extents:
        return None
    left, right, top, bottom = map(int, extents.groups())
    info = run(session, 'xwininfo', '-id', wid)
    num = lambda key: int(re.search(key + r':\s+(-?\d+)', info).group(1))
    return (num('Absolute upper-left X') - left, num('Absolute upper-left Y') - top,
            num('Width') + left + right, num('Height') + top + bottom)


def main():
    player = os.path.abspath(sys.argv[1])
    failures = []
    with DesktopSession(window_manager=True) as session:
        quiz = os.path.join(session.tmp, 'quiz')
        os.mkdir(quiz)
        with open(os.path.join(quiz, 'text.txt'), 'wb') as f:
            f.write('Вступление.\r\n'.encode('cp1251'))
        with open(os.path.join(quiz, 'questions.txt'), 'wb') as f:
            f.write('Вопрос?\r\nа\r\nб\r\nв\r\n1\r\n'.encode('cp1251'))
        p = session.start([player], cwd=quiz)
        for index, (title, designed, button) in enumerate(FORMS):
            # Framing and fitting take a few round trips; the result must settle on the design.
            last = [None]
            try:
                wid = wait_for(title, lambda: window(session, title), process=p)

                def settled():
                    last[0] = outer(session, wid)
                    return last[0] == designed
                wait_for(f'{title} at {designed}', settled, 30)
                print(f'{title}: outer frame {last[0]}')
                wm_class = re.findall(r'"([^"]*)"', run(session, 'xprop', '-id', wid, 'WM_CLASS'))
                if wm_class[1:] != [startup_wm_class()]:
                    failures.append(f'{title}: WM_CLASS {wm_class}, the desktop entry names '
                                    f'{startup_wm_class()}')
            except Timeout as e:
                tree = run(session, 'xwininfo', '-root', '-tree')
                for w in run(session, 'xdotool', 'search', '--name', f'^{title}$').split():
                    tree += run(session, 'xwininfo', '-id', w) + run(session, 'xprop', '-id', w)
                tree += ' '.join(f'{q.args[0]}:{q.poll()}' for q in session.procs)
                failures.append(f'{e}; last seen {last[0]}; windows:\n{tree}')
                break
            if button:
                # A click that comes before the window takes input is lost: click again until the
                # next window is up.
                following = FORMS[index + 1][0]
                end = time.monotonic() + 90
                while True:
                    run(session, 'xdotool', 'mousemove', '--window', wid, str(button[0]),
                        str(button[1]), 'click', '1')
                    try:
                        wait_for(following, lambda: window(session, following), 5, process=p)
                        break
                    except Timeout as e:
                        if p.poll() is not None or time.monotonic() > end:
                            failures.append(f'{e} after clicking {title} at {button}')
                            break
                if failures:
                    break
    for f in failures:
        print('FAIL: ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
