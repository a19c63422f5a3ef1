#!/usr/bin/env python3
"""End-to-end runs of the program on KDE Plasma 6 on Wayland: KWin (its output a window of an
Xvfb server, with Xwayland for the program) and plasmashell with its default panel, the user's
layouts de, us and ru. Checked from outside, through the screen and KWin's own interfaces:

- a whole run, closed from the window menu: the window over the whole screen and the panel
  off it, the layout us at sign-in and ru at subject entry as KWin reports it; afterwards the
  panel is back, the user's layout de is back and no script of the program is left in KWin;
- SIGKILL during the run: the panel and the layout come back by themselves, nothing is left;
- a single layout configured (Plasma's default): the panel is still held, no layout is
  switched, and the program says once on stderr that it does not switch it.

Exits 77 (skipped) when Plasma is not installed here (it is installed in the Debian 13 stage).
"""
import argparse
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_run as e2e  # noqa: E402  (the shared driving helpers)
import e2e_shell as shell  # noqa: E402  (the desktops' session and program helpers)
from e2e_run import check, eventually, wait_until  # noqa: E402

SKIP = 77
WIDTH, HEIGHT = 1280, 1024
# The user's layouts; the first is the one in use at sign-in.
LAYOUTS = ["de", "us", "ru"]


class Plasma(shell.Desktop):
    def __init__(self, probe):
        super().__init__("plasma-wayland", None)
        self.probe = probe
        self.probes = 0

    def up(self):
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus(["--session"], "session-bus.log")
        self.configure_layouts(LAYOUTS)
        if not os.path.isdir("/tmp/.X11-unix"):
            os.mkdir("/tmp/.X11-unix")
            os.chmod("/tmp/.X11-unix", 0o1777)
        read, write = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{WIDTH}x{HEIGHT}x24",
                    "-nolisten", "tcp", "-noreset"], "xvfb.log", pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise shell.Skip("Xvfb did not start")
        # The screen the person sees: KWin's output, drawn into a window of this server.
        self.screen_display = f":{number}"
        self.env.update(XDG_CURRENT_DESKTOP="KDE", KDE_FULL_SESSION="true",
                        KDE_SESSION_VERSION="6", XDG_SESSION_TYPE="wayland",
                        WAYLAND_DISPLAY="velmora-plasma")
        self.env.pop("DISPLAY", None)
        self.shell = self.start(["kwin_wayland", "--x11-display", self.screen_display,
                                 "--width", str(WIDTH), "--height", str(HEIGHT), "--socket",
                                 "velmora-plasma", "--xwayland", "--no-lockscreen"], "kwin.log")
        if not wait_until(lambda: self.shell.poll() is not None or self.owned("org.kde.KWin"),
                          30, 0.1) or self.shell.poll() is not None:
            raise shell.Skip("kwin_wayland did not start\n" + self.log("kwin.log"))
        # plasmashell does not start without the activity manager, which no bus here starts.
        daemons = glob.glob("/usr/lib/*/libexec/kactivitymanagerd")
        if not daemons:
            raise shell.Skip("kactivitymanagerd is not installed")
        self.start([daemons[0]], "kactivitymanagerd.log")
        if not eventually(lambda: self.owned("org.kde.ActivityManager"), 30):
            raise shell.Broken("kactivitymanagerd did not start\n" +
                               self.log("kactivitymanagerd.log"))
        self.plasmashell = self.start(["plasmashell"], "plasmashell.log",
                                      env=dict(self.env, QT_QPA_PLATFORM="wayland"))
        # Its first start lays out the default panel: up once KWin manages it on the screen.
        if not wait_until(lambda: self.docks_on_screen(), 60, 0.5):
            raise shell.Broken("plasmashell brought up no panel in 60 s\n" +
                               self.log("plasmashell.log"))
        self.env["DISPLAY"] = self.xwayland_display()

    def start(self, argv, log, env=None, **kw):
        if env is None:
            return super().start(argv, log, **kw)
        saved, self.env = self.env, env
        try:
            return super().start(argv, log, **kw)
        finally:
            self.env = saved

    def owned(self, name):
        out = self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                       "--object-path", "/org/freedesktop/DBus", "--method",
                       "org.freedesktop.DBus.NameHasOwner", name)
        return "true" in out

    def configure_layouts(self, layouts):
        """The user's layouts as Plasma keeps them; KWin reads them at start and on
        reloadConfig."""
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "kxkbrc"), "w") as f:
            f.write(f"[Layout]\nLayoutList={','.join(layouts)}\nUse=true\n")

    def reload_layouts(self, layouts):
        self.configure_layouts(layouts)
        self.run("gdbus", "emit", "--session", "--object-path", "/Layouts", "--signal",
                 "org.kde.keyboard.reloadConfig")
        return eventually(lambda: self.layout_count() == len(layouts), 10)

    def keyboard(self, method):
        return self.run("gdbus", "call", "--session", "--dest", "org.kde.keyboard",
                        "--object-path", "/Layouts", "--method",
                        f"org.kde.KeyboardLayouts.{method}")

    def layout(self):
        """The layout KWin has active, by its short name; "?" when it does not answer."""
        out = self.keyboard("getLayout").strip("(,)").split()
        names = self.layout_names()
        try:
            return names[int(out[-1])]
        except (IndexError, ValueError):
            return "?"

    def layout_names(self):
        """The short names, in KWin's order: ([('us', '', 'English (US)'), ...],)"""
        return re.findall(r"\('([^']*)', '[^']*', '[^']*'\)", self.keyboard("getLayoutsList"))

    def layout_count(self):
        return len(self.layout_names())

    def kwin_scripting(self, method, *args):
        return self.run("gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
                        "/Scripting", "--method", f"org.kde.kwin.Scripting.{method}", *args)

    def scripts_left(self, pid):
        return [name for name in (f"velmora-hold-{pid}", f"velmora-release-{pid}")
                if "true" in self.kwin_scripting("isScriptLoaded", name)]

    def docks(self):
        """The panels' frames as KWin has them: a script of the test's own prints them into
        KWin's log."""
        self.probes += 1
        token = f"velmora-test-probe-{self.probes}"
        path = os.path.join(self.work, f"{token}.js")
        with open(path, "w") as f:
            f.write(f"""const docks = workspace.stackingOrder.filter(w => w.dock)
    .map(w => [w.frameGeometry.x, w.frameGeometry.y, w.frameGeometry.width,
               w.frameGeometry.height].join(","));
print("{token} " + docks.join(" "));
callDBus("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "unloadScript", "{token}");
""")
        out = self.kwin_scripting("loadScript", path, token).strip("(,)").split()
        if not out or not out[-1].lstrip("-").isdigit() or int(out[-1]) < 0:
            return None
        self.run("gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
                 f"/Scripting/Script{out[-1]}", "--method", "org.kde.kwin.Script.run")

        def printed():
            for line in self.log("kwin.log").splitlines():
                if f"{token} " in line or line.endswith(token):
                    return line.split(token, 1)[1].split()
            return None
        found = wait_until(printed, 10, 0.1)
        if found is None:
            return None
        return [tuple(int(v) for v in frame.split(",")) for frame in found]

    def docks_on_screen(self):
        docks = self.docks()
        return bool(docks) and all(y + h > 0 and y < HEIGHT for _, y, _, h in docks)

    def docks_away(self):
        docks = self.docks()
        return docks is not None and all(y + h <= 0 or y >= HEIGHT for _, y, _, h in docks)


class Screen:
    """The bottom edge of the screen as the person sees it, read from KWin's output window."""

    # How long the panel's return is waited for: it floats back with an animation, which on a
    # loaded two-core machine took several seconds; each reading is many pixel reads.
    LIMIT = 30

    XS = range(20, 1000, 20)  # left of the clock, whose figures change
    Y = HEIGHT - 24  # through the middle of Plasma's default (floating) panel

    def __init__(self, desktop):
        self.desktop = desktop
        self.panel_row = None

    def row(self):
        env = dict(os.environ, DISPLAY=self.desktop.screen_display)
        out = []
        for x in self.XS:
            values = subprocess.run([self.desktop.probe, "pixel", str(x), str(self.Y)], env=env,
                                    capture_output=True, text=True, timeout=30).stdout.split()
            out.append(tuple(int(v) for v in values) if len(values) == 3 else None)
        return out

    def matching(self):
        """The share of the points where the panel's own row is seen again."""
        row = self.row()
        same = [a is not None and b is not None and max(abs(p - q) for p, q in zip(a, b)) <= 12
                for a, b in zip(row, self.panel_row)]
        return sum(same) / len(same)

    def remember_panel(self):
        """The panel's row once plasmashell has drawn it and it has settled (it slides and
        fades in): Breeze's light panel at nearly every point, the same in two readings."""
        def settled():
            first = self.row()
            drawn = [c is not None and min(c) >= 200 for c in first]
            return sum(drawn) >= 0.9 * len(drawn) and self.row() == first and first
        self.panel_row = wait_until(settled, 60, 0.2)
        return self.panel_row is not None

    def panel_shown(self):
        return self.matching() >= 0.9

    def panel_off(self):
        return self.matching() <= 0.5


def panel_away(desktop, screen):
    """Off the screen as KWin has it and as the person sees it."""
    return eventually(desktop.docks_away, Screen.LIMIT) and \
        eventually(screen.panel_off, Screen.LIMIT)


def panel_back(desktop, screen):
    return eventually(desktop.docks_on_screen, Screen.LIMIT) and \
        eventually(screen.panel_shown, Screen.LIMIT)


def fills_screen(window):
    state = e2e.run("xprop", "-id", window, "_NET_WM_STATE", check_rc=False)
    g = e2e.client_geometry(window)
    return "FULLSCREEN" in state and g == (0, 0, WIDTH, HEIGHT)


def said(program, words):
    return [line for line in program.text().splitlines() if words in line]


def whole_run(desktop, args, env, screen):
    check(desktop.docks_on_screen() and screen.panel_shown(),
          "plasma: the panel is on screen before the program starts")
    check(desktop.layout() == "de", f"plasma: the user's layout is de (has {desktop.layout()})")
    program = shell.Program(args.program, env)
    pid = program.process.pid
    check(eventually(lambda: fills_screen(program.window)),
          f"plasma: the window covers the whole screen "
          f"(has {e2e.client_geometry(program.window)})")
    check(panel_away(desktop, screen),
          "plasma: the panel is off the screen while the program runs")
    check(eventually(lambda: desktop.layout() == "us"),
          f"plasma: the layout is us at sign-in (has {desktop.layout()})")
    program.open_about_and_ok()
    check(eventually(lambda: desktop.layout() == "ru"),
          f"plasma: the layout is ru at subject entry (has {desktop.layout()})")
    program.enter_subject()
    program.rate_all()
    check(desktop.docks_away() and screen.panel_off(),
          "plasma: the panel stays off the screen at the finish")
    program.close_from_menu()
    check(program.wait_exit() == 0, "plasma: closing from the window menu ends the program")
    check(panel_back(desktop, screen),
          "plasma: the panel is back after closing")
    check(eventually(lambda: desktop.layout() == "de"),
          f"plasma: the user's layout de is back (has {desktop.layout()})")
    check(desktop.scripts_left(pid) == [],
          f"plasma: no script of the program is left in KWin ({desktop.scripts_left(pid)})")
    check(not said(program, "velmora:"),
          f"plasma: the program reports nothing missing ({said(program, 'velmora:')})")


def killed(desktop, args, env, screen):
    program = shell.Program(args.program, env)
    pid = program.process.pid
    check(panel_away(desktop, screen),
          "plasma: the panel is off the screen (SIGKILL run)")
    check(eventually(lambda: desktop.layout() == "us"),
          f"plasma: the layout is us (SIGKILL run, has {desktop.layout()})")
    program.process.send_signal(signal.SIGKILL)
    program.process.wait(10)
    check(panel_back(desktop, screen),
          "plasma: the panel is back after SIGKILL")
    check(eventually(lambda: desktop.layout() == "de"),
          f"plasma: the user's layout de is back after SIGKILL (has {desktop.layout()})")
    check(eventually(lambda: desktop.scripts_left(pid) == []),
          f"plasma: no script of the program is left in KWin after SIGKILL "
          f"({desktop.scripts_left(pid)})")


def single_layout(desktop, args, env, screen):
    check(desktop.reload_layouts(["us"]), "plasma: KWin takes a single layout")
    program = shell.Program(args.program, env)
    check(panel_away(desktop, screen),
          "plasma: with a single layout the panel is still off the screen")
    check(eventually(lambda: said(program, "not switched"), 5),
          "plasma: with a single layout the program says it does not switch it")
    program.process.send_signal(signal.SIGTERM)
    check(program.wait_exit() == 0, "plasma: with a single layout the program ends cleanly")
    check(panel_back(desktop, screen),
          "plasma: with a single layout the panel is back after the end")
    check(len(said(program, "velmora:")) == 1 and desktop.layout() == "us",
          f"plasma: one line says so and the layout is left ({said(program, 'velmora:')}, "
          f"{desktop.layout()})")
    check(desktop.reload_layouts(LAYOUTS), "plasma: KWin takes the user's layouts back")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    args = parser.parse_args()
    needed = ["kwin_wayland", "plasmashell", "Xvfb", "Xwayland", "dbus-daemon", "gdbus"]
    missing = [p for p in needed if shutil.which(p) is None]
    if missing:
        print(f"e2e_plasma: SKIP: not installed: {', '.join(missing)}")
        return SKIP
    e2e.PROBE[0] = args.probe
    desktop = Plasma(args.probe)
    try:
        desktop.up()
        os.environ["DISPLAY"] = desktop.env["DISPLAY"]
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", VELMORA_RUN_DIR=desktop.work,
                   XDG_CONFIG_DIRS=os.path.join(desktop.work, "xdg"),
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", ""))
        screen = Screen(desktop)
        if not screen.remember_panel():
            raise shell.Broken("plasma: the panel was not drawn on the screen in 60 s")
        for row in (whole_run, killed, single_layout):
            started = time.monotonic()
            try:
                row(desktop, args, env, screen)
            except Exception as error:  # one row's breakdown is a failure, not the end
                check(False, f"plasma: {row.__name__} broke down: {error}")
            finally:
                for process in shell.Program.running:
                    if process.poll() is None:
                        process.kill()
                        process.wait(10)
                shell.Program.running.clear()
            print(f"plasma: {row.__name__} took {time.monotonic() - started:.1f} s", flush=True)
    except shell.Skip as reason:
        print(f"e2e_plasma: SKIP: {reason}")
        return SKIP
    except shell.Broken as reason:
        check(False, str(reason))
    finally:
        desktop.down()
    total = len(e2e.failures)
    print(f"e2e plasma-wayland: {'FAILED' if total else 'passed'} ({total} failed checks)")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
