#!/usr/bin/env python3
"""installer.py SETUP.exe EXAMPLES: the installer run silently for the current user into a fresh
Wine prefix; the installed Examora opens a test through the .exm file type and is answered to
the end; the uninstaller, run silently, leaves neither files, menu entries nor registry keys."""
import os
import sys

from examora_run import answer_to_the_end, cyrillic_test
from winedesktop import WineDesktop, wait_for, windows_path

KEYS = [r"HKCU\Software\Classes\.exm", r"HKCU\Software\Classes\Examora.Test",
        r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Examora"]


def key_exists(wine, key):
    return wine.run("reg", "query", key, timeout=60).returncode == 0


def main(setup, examples):
    with WineDesktop() as wine:
        r = wine.run(setup, "/S", "/CurrentUser")
        assert r.returncode == 0, r
        programs = wine.user_folder("AppData", "Local", "Programs", "Examora")
        installed = [os.path.join(programs, "bin", name)
                     for name in ("Examora.exe", "player.exe", "examora-tool.exe",
                                  "platforms/qwindows.dll", "sqldrivers/qsqlite.dll")]
        installed += [os.path.join(programs, "share", "examora", "help", "helppollivex.html"),
                      os.path.join(programs, "uninstall.exe")]
        for path in installed:
            assert os.path.isfile(path), path + " not installed"
        menu = wine.user_folder("AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                "Programs", "Examora")
        entries = sorted(os.listdir(menu))
        assert entries == sorted(["Examora.lnk", "Викторина.lnk", "Удалить Examora.lnk"]), entries
        for key in KEYS:
            assert key_exists(wine, key), key + " missing"

        # The file type: what Explorer does on a double click.
        test = cyrillic_test(wine, examples)
        wine.start("start", "/unix", test)
        answer_to_the_end(wine, test)
        wine.run("taskkill", "/f", "/im", "Examora.exe", timeout=60)
        wait_for("Examora.exe to end",
                 lambda: "Examora.exe" not in wine.run("tasklist", timeout=60).stdout.decode(
                     errors="replace"), 30)

        r = wine.run(os.path.join(programs, "uninstall.exe"), "/S", "/CurrentUser")
        assert r.returncode == 0, r
        # The uninstaller goes on from a copy of itself in the temporary folder.
        wait_for("the program folder to go", lambda: not os.path.exists(programs), 60)
        assert not os.path.exists(menu), os.listdir(menu)
        for key in KEYS:
            assert not key_exists(wine, key), key + " left behind"
    print("installer: installed, opened " + windows_path(test) + " by its file type, uninstalled")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])
