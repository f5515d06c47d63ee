# SPDX-License-Identifier: GPL-3.0-or-later
"""A private desktop for tests: an X server, optionally a window manager, a session bus and the
accessibility bus, each started by this process and ended with it. Waits poll with a timeout."""

import os
import select
import shutil
import signal
import subprocess
import tempfile
import time


class Timeout(Exception):
    pass


def wait_for(what, probe, timeout=90.0, interval=0.05, process=None):
    """Calls probe until it returns something true; returns that, or raises Timeout. With a
    process, its end before the answer raises at once, with what it wrote to stderr."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if process is not None and process.poll() is not None:
            err = process.stderr.read().decode(errors='replace') if process.stderr else ''
            raise Timeout(f'no {what}: the program ended with status {process.returncode}'
                          + (f': {err.strip()}' if err.strip() else ''))
        if time.monotonic() > end:
            raise Timeout(f'no {what} within {timeout:.0f} s')
        time.sleep(interval)


class DesktopSession:
    def __init__(self, window_manager=False, accessibility=False):
        self.window_manager = window_manager
        self.accessibility = accessibility
        self.procs = []
        self.tmp = tempfile.mkdtemp(prefix='examora-desktop-')
        self.env = dict(os.environ)

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _spawn(self, args, **kw):
        p = subprocess.Popen(args, env=self.env, stdin=subprocess.DEVNULL, **kw)
        self.procs.append(p)
        return p

    def _start(self):
        runtime = os.path.join(self.tmp, 'runtime')
        os.mkdir(runtime, 0o700)
        for key in ('WAYLAND_DISPLAY', 'XDG_CURRENT_DESKTOP', 'DESKTOP_SESSION', 'SESSION_MANAGER',
                    'DBUS_SESSION_BUS_ADDRESS', 'AT_SPI_BUS_ADDRESS', 'QT_QPA_PLATFORM'):
            self.env.pop(key, None)
        self.env['XDG_RUNTIME_DIR'] = runtime
        # The window manager's and the programs' caches and settings of this session alone, so
        # that sessions side by side never share a file.
        for key, sub in (('XDG_CONFIG_HOME', 'config'), ('XDG_CACHE_HOME', 'cache')):
            self.env[key] = os.path.join(self.tmp, sub)
            os.mkdir(self.env[key])

        # The server says its display number when it is ready to take clients.
        r, w = os.pipe()
        self._spawn(['Xvfb', '-displayfd', str(w), '-screen', '0', '1280x1024x24', '-nolisten',
                     'tcp'], pass_fds=[w],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b''
        end = time.monotonic() + 30
        while not number.endswith(b'\n'):
            left = end - time.monotonic()
            if left <= 0 or not select.select([r], [], [], left)[0]:
                raise Timeout('the X server did not start')
            chunk = os.read(r, 16)
            if not chunk:
                raise Timeout('the X server ended at start')
            number += chunk
        os.close(r)
        self.env['DISPLAY'] = ':' + number.decode().strip()

        if self.accessibility or self.window_manager:
            out = subprocess.run(['dbus-daemon', '--session', '--fork', '--print-address=1',
                                  '--print-pid=1'], env=self.env, capture_output=True, text=True,
                                 check=True, timeout=30).stdout.split()
            self.env['DBUS_SESSION_BUS_ADDRESS'] = out[0]
            self.dbus_pid = int(out[1])

        if self.accessibility:
            self.env['QT_LINUX_ACCESSIBILITY_ALWAYS_ON'] = '1'
            self.env['NO_AT_BRIDGE'] = '0'
            self._spawn(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'],
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            wait_for('accessibility bus', lambda: subprocess.run(
                ['dbus-send', '--session', '--dest=org.a11y.Bus', '--print-reply',
                 '/org/a11y/bus', 'org.a11y.Bus.GetAddress'], env=self.env,
                capture_output=True, timeout=30).returncode == 0)

        if self.window_manager:
            # The client list comes last, once the manager has taken the screen's windows:
            # a window mapped before then can be left unmapped for good.
            managed = lambda: '_NET_CLIENT_LIST(WINDOW)' in subprocess.run(
                ['xprop', '-root', '_NET_SUPPORTING_WM_CHECK', '_NET_CLIENT_LIST'], env=self.env,
                capture_output=True, text=True, timeout=30).stdout
            # A window manager that ends before it manages the screen is started again.
            end = time.monotonic() + 90
            while True:
                wm = self._spawn(['openbox', '--sm-disable'], stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
                try:
                    wait_for('window manager', managed, max(1, end - time.monotonic()),
                             process=wm)
                    break
                except Timeout:
                    if wm.poll() is None or time.monotonic() > end:
                        raise

    def start(self, args, cwd=None, extra_env=None):
        env = dict(self.env)
        env.update(extra_env or {})
        p = subprocess.Popen(args, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.procs.append(p)
        return p

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.procs = []
        if getattr(self, 'dbus_pid', None):
            try:
                os.kill(self.dbus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            self.dbus_pid = None
        shutil.rmtree(self.tmp, ignore_errors=True)
