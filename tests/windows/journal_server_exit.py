#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""journal_server_exit.py BIN SQL: Examora.exe under Wine with its journal on a real PostgreSQL
server (started around this script by tests/journal/pgserver-wine, port in
EXAMORA_TEST_PG_PORT): the teacher opens the results journal, which reads from the server on a
thread of its own, closes it and leaves with "Выход"; the process must end, every time.
Threads that had talked to the server once left the program hanging at its end."""
import os
import subprocess
import sys
import time

from winedesktop import WineDesktop, wait_for

PSQL = "/usr/lib/postgresql/15/bin/psql"
DATABASE = "examora_exit"
ROUNDS = 3
# The program gives its journal threads 200 ms; the rest is Wine ending the process.
EXIT_BOUND = 20
# Dialog units to pixels for the dialogs' font (8 point MS Sans Serif: 6 x 13 base units).
DLU_X, DLU_Y = 6 / 4, 13 / 8


def psql(port, database, *args):
    return subprocess.run([PSQL, "-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h",
                           "127.0.0.1", "-p", port, "-U", "examora_admin", "-d", database, *args],
                          check=True, capture_output=True, text=True, timeout=120).stdout


def readers(port):
    """The program's connections to the journal's database that wait for their next query."""
    return int(psql(port, "postgres", "-c", "SELECT count(*) FROM pg_stat_activity WHERE "
                    f"datname = '{DATABASE}' AND state = 'idle'").strip() or 0)


def one_round(wine, exe, port, n):
    program = wine.start(exe)
    main_window = wine.window("Examora v")
    journal_title = "Examora ::: Журнал результатов"

    def journal_open():
        """The menu by keyboard: Alt to the menu bar, then "Дополнительно" and its seventh
        item, "Журнал результатов..."."""
        wine.xdotool("windowactivate", "--sync", main_window)
        wine.xdotool("key", "--clearmodifiers", "alt")
        wine.xdotool("key", "Right", "Down", *["Down"] * 6, "Return")
        try:
            return wine.window(journal_title, 5)
        except AssertionError:
            wine.xdotool("key", "Escape", "Escape")
            return None

    journal = wait_for("the journal window", journal_open, 60)
    # Its reader connects on a thread of its own and keeps the connection for the next pages.
    wait_for("the journal window's connection to the server", lambda: readers(port) > 0, 30)
    wine.xdotool("key", "--window", journal, "Escape")
    wait_for("the journal window closed",
             lambda: not wine.xdotool("search", "--name", "^" + journal_title), 30)
    wine.click_away(main_window, int((183 + 32) * DLU_X), int((206 + 8) * DLU_Y) + 20)
    left = time.monotonic()
    try:
        program.wait(EXIT_BOUND)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"round {n}: Examora.exe still running {EXIT_BOUND} s after "
                             "«Выход»") from None
    print(f"round {n}: ended {time.monotonic() - left:.1f} s after «Выход»")


def main(bin_dir, sql):
    port = os.environ["EXAMORA_TEST_PG_PORT"]
    psql(port, "postgres", "-c", f"CREATE DATABASE {DATABASE}")
    psql(port, DATABASE, "-f", sql)
    with WineDesktop() as wine:
        settings = os.path.join(wine.user_folder("AppData", "Roaming"), "Examora")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "Examora.ini"), "w", newline="\r\n") as f:
            f.write(f"[Journal]\nPlace=server\nHost=127.0.0.1\nPort={port}\n"
                    f"Database={DATABASE}\nUser=examora_admin\n")
        for n in range(1, ROUNDS + 1):
            one_round(wine, os.path.join(bin_dir, "Examora.exe"), port, n)
    print(f"Examora.exe ended after the server's journal window in {ROUNDS} of {ROUNDS} runs")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
