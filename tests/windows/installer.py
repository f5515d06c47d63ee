#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""installer.py SETUP.exe EXAMPLES: the installer run silently into a fresh Wine prefix, for all
users and for the current user; the installed Examora opens a test through the .exm file type
and is answered to the end; the uninstaller, run silently, leaves neither files, menu entries
nor registry keys."""
import os
import sys

from examora_run import answer_to_the_end, cyrillic_test
from winedesktop import WineDesktop, wait_for

KEYS = [r"Software\Classes\.exm", r"Software\Classes\Examora.Test",
        r"Software\Microsoft\Windows\CurrentVersion\Uninstall\Examora"]


def key_exists(wine, key):
    return wine.run("reg", "query", key, timeout=60).returncode == 0


def folders(wine, mode):
    """Where the installer puts the program and the menu entries, and the registry root."""
    if mode == "/AllUsers":
        drive = os.path.join(wine.prefix, "drive_c")
        return (os.path.join(drive, "Program Files", "Examora"),
                os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu",
                             "Programs", "Examora"), "HKLM")
    return (wine.user_folder("AppData", "Local", "Programs", "Examora"),
            wine.user_folder("AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                             "Programs", "Examora"), "HKCU")


def install_open_uninstall(wine, setup, examples, mode, open_by_type):
    r = wine.run(setup, "/S", mode)
    assert r.returncode == 0, r
    programs, menu, root = folders(wine, mode)
    installed = [os.path.join(programs, "bin", name)
                 for name in ("Examora.exe", "examora-player.exe", "examora-tool.exe", "qt.conf",
                              "platforms/qwindows.dll", "sqldrivers/qsqlite.dll",
                              "translations/qtbase_ru.qm")]
    installed += [os.path.join(programs, "share", "examora", "help", "helppollivex.html"),
                  os.path.join(programs, "share", "examora", "player", "questions.txt"),
                  os.path.join(programs, "uninstall.exe")]
    for path in installed:
        assert os.path.isfile(path), path + " not installed"
    entries = sorted(os.listdir(menu))
    assert entries == sorted(["Examora.lnk", "Викторина.lnk", "Удалить Examora.lnk"]), entries
    for key in KEYS:
        assert key_exists(wine, root + "\\" + key), root + "\\" + key + " missing"

    if open_by_type:
        # The file type, as Explorer uses it on a double click.
        test = cyrillic_test(wine, examples)
        wine.start("start", "/unix", test)
        answer_to_the_end(wine, test)
        wine.run("taskkill", "/f", "/im", "Examora.exe", timeout=60)
        wait_for("Examora.exe to end",
                 lambda: b"Examora.exe" not in wine.run("tasklist", timeout=60).stdout, 30)

    r = wine.run(os.path.join(programs, "uninstall.exe"), "/S", mode)
    assert r.returncode == 0, r
    # The uninstaller goes on from a copy of itself in the temporary folder.
    wait_for("the program folder to go", lambda: not os.path.exists(programs), 60)
    assert not os.path.exists(menu), os.listdir(menu)
    for key in KEYS:
        assert not key_exists(wine, root + "\\" + key), root + "\\" + key + " left behind"


def main(setup, examples):
    # Wine shows only the machine's classes as HKEY_CLASSES_ROOT, not the user's as Windows does,
    # so the file type is tried with the installation for all users.
    for mode, open_by_type in (("/AllUsers", True), ("/CurrentUser", False)):
        with WineDesktop() as wine:
            install_open_uninstall(wine, setup, examples, mode, open_by_type)
        print(f"installer {mode}: installed, " +
              ("opened a test by its file type, " if open_by_type else "") + "uninstalled")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
