# SPDX-License-Identifier: GPL-3.0-or-later
"""A fresh Wine prefix and a private X display for one test of the Windows programs.

Every wait polls for its state and fails at a deadline; the prefix, the display and every
program started are gone when the `with` block ends.
"""
import glob
import os
import shutil
import signal
import subprocess
import tempfile
import time

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver64"


def wait_for(what, probe, seconds):
    """Polls probe() until it returns something true; fails after seconds."""
    deadline = time.monotonic() + seconds
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"no {what} within {seconds} s")
        time.sleep(0.2)


def windows_path(unix_path):
    """The path as a Windows program under Wine names it (drive Z: is the Unix root)."""
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


class WineDesktop:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="examora-wine-")
        self.prefix = os.path.join(self.root, "prefix")
        self.display = None
        self.xvfb = None
        self.programs = []

    def __enter__(self):
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        number = self.xvfb.stdout.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.display = ":" + number.decode()
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=self.display,
                        LC_ALL=os.environ.get("EXAMORA_WINE_LOCALE", "C.UTF-8"))
        self.env.pop("WAYLAND_DISPLAY", None)
        subprocess.run([WINE, "wineboot", "--init"], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180)
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=180)
        return self

    def __exit__(self, *exc):
        for p in self.programs:
            if p.poll() is None:
                p.kill()
        subprocess.run([WINESERVER, "-k"], env=self.env, stderr=subprocess.DEVNULL, timeout=60)
        for p in self.programs:
            p.wait(timeout=30)
        if self.xvfb:
            self.xvfb.send_signal(signal.SIGTERM)
            self.xvfb.wait(timeout=30)
        shutil.rmtree(self.root, ignore_errors=True)

    def start(self, *command, cwd=None):
        p = subprocess.Popen([WINE, *command], env=self.env, cwd=cwd,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.programs.append(p)
        return p

    def run(self, *command, timeout=300):
        return subprocess.run([WINE, *command], env=self.env, timeout=timeout,
                              capture_output=True)

    def xdotool(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                           timeout=30)
        return r.stdout.strip() if r.returncode == 0 else ""

    def window(self, title, seconds=60):
        """The X window whose title begins with title."""
        pattern = "^" + "".join("\\" + c if not c.isalnum() else c for c in title)
        return wait_for(f"window «{title}»",
                        lambda: self.xdotool("search", "--name", pattern).split("\n")[0],
                        seconds)

    def picture(self, window):
        """The window's pixels, to see that something changed."""
        return subprocess.run(["import", "-window", window, "rgb:-"], env=self.env,
                              capture_output=True, timeout=60).stdout

    def click(self, window, x, y, first=False):
        """A real click (XTEST) at x, y in the window; returns when what the window shows has
        changed. A window just mapped may miss its first click: with first, the click is given
        again while the window stays as it was."""
        before = self.picture(window)

        def clicked():
            self.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")
            return True

        def changed(seconds):
            try:
                return wait_for("a change", lambda: self.picture(window) != before, seconds)
            except AssertionError:
                return False

        clicked()
        if first:
            wait_for(f"the window to take a click at {x}, {y}",
                     lambda: changed(2) or (clicked() and False), 20)
        elif not changed(10):
            raise AssertionError(f"nothing changed after a click at {x}, {y}")

    def click_away(self, window, x, y):
        """A click that opens another window rather than changing this one."""
        self.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

    def user_folder(self, *parts):
        """A folder of the user's profile in the prefix (AppData/Roaming, ...)."""
        users = glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", *parts))
        users = [u for u in users if "/users/Public/" not in u]
        return users[0] if users else os.path.join(self.prefix, "drive_c", "users",
                                                   os.environ.get("USER", "root"), *parts)

    def screenshot(self, out):
        subprocess.run(["import", "-window", "root", out], env=self.env, timeout=60,
                       check=True)
