#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""examora_run.py BIN EXAMPLES [SHOT.png]: Examora.exe under Wine on a private display opens a
test from a Cyrillic folder named on its command line, is answered to the end by mouse, shows
the results, and the results journal in the user's AppData holds the record with the test's
real path and checksum."""
import hashlib
import os
import shutil
import sqlite3
import sys

from winedesktop import WineDesktop, wait_for, windows_path

# Dialog units to pixels for the dialogs' font (8 point MS Sans Serif: 6 x 13 base units).
DLU_X, DLU_Y = 6 / 4, 13 / 8


def right_answers(path):
    """The number (1-4) of the right answer of each question: blocks of six lines, the right
    answer marked with a backquote."""
    lines = open(path, encoding="cp1251", newline="").read().splitlines()
    answers = []
    for first in range(0, len(lines) - 5, 6):
        block = lines[first + 2:first + 6]
        answers.append(next(n + 1 for n, line in enumerate(block) if line.startswith("`")))
    return answers


def cyrillic_test(wine, examples):
    """A copy of the arithmetic sample in a Cyrillic folder of the test's own."""
    folder = os.path.join(wine.root, "Тесты 5 класса")
    os.makedirs(folder, exist_ok=True)
    test = os.path.join(folder, "сложение и умножение.exm")
    shutil.copy(os.path.join(examples, "arithmetic.exm"), test)
    return test


def answer_to_the_end(wine, test, shot=None):
    """Answers the test open in Examora's window right, asks for the results, and checks the
    journal's record of the run."""
    answers = right_answers(test)
    main_window = wine.window("Examora v")
    # The client area starts below the menu bar; the first answer button's centre is at
    # 30, 130 dialog units, the next ones 16 units lower, the results button's at 135, 214.
    menu = 20
    for i, n in enumerate(answers):
        y = 123 + 16 * (n - 1) + 7
        wine.click(main_window, int(30 * DLU_X), int(y * DLU_Y) + menu, first=i == 0)
    wine.click_away(main_window, int(135 * DLU_X), int(214 * DLU_Y) + menu)
    wine.window("Examora ::: Результаты", 30)
    if shot:
        wine.screenshot(shot)

    journal = os.path.join(wine.user_folder("AppData", "Roaming"), "Examora", "journal.sqlite")

    def record():
        if not os.path.exists(journal):
            return None
        with sqlite3.connect(f"file:{journal}?mode=ro", uri=True) as db:
            try:
                return db.execute(
                    "SELECT test_path, test_sha256, question_count, correct_count, mark,"
                    " max_mark FROM results").fetchall()
            except sqlite3.OperationalError:
                return None

    rows = wait_for("journal record in " + journal, record, 30)
    assert len(rows) == 1, rows
    path, sha, questions, correct, mark, max_mark = rows[0]
    expected_sha = hashlib.sha256(open(test, "rb").read()).hexdigest()
    assert path.replace("/", "\\") == windows_path(test), (path, windows_path(test))
    assert sha == expected_sha, (sha, expected_sha)
    assert (questions, correct) == (len(answers), len(answers)), (questions, correct)
    assert mark == max_mark > 0, (mark, max_mark)
    return len(answers)


def main(bin_dir, examples, shot=None):
    with WineDesktop() as wine:
        test = cyrillic_test(wine, examples)
        wine.start(os.path.join(bin_dir, "Examora.exe"), windows_path(test))
        count = answer_to_the_end(wine, test, shot)
    print(f"Examora.exe: {count} questions answered from «{test}», journal record found")


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    main(*sys.argv[1:])
