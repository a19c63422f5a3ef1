#!/usr/bin/env python3
"""The hold over the whole display, from outside, on a desktop of x-session.sh's:

  --row monitors   two RandR monitors side by side (openbox, tint2): the test stays on the
                   primary one and the other is covered by a window of ours; clicks and keys
                   there reach nothing; the About box opens and the pointer is parked on the
                   test's monitor; at the end the cover has gone.
  --row screens    two X screens, a tint2 panel on each: every screen's panel is hidden for
                   the run and back after it, at a normal close and after SIGKILL.
  --row idle       a screen saver delay of two seconds: no saver during the run, however long
                   nobody touches the station; after the program ends (Alt+F4, SIGKILL) the
                   server's own saver comes on again.
  --row session    Cinnamon's session manager and screen saver, on buses of the row's own,
                   with an idle delay of five seconds: without the program the saver comes on;
                   while it runs the session is not to be idled (IsInhibited 8) and no saver
                   comes on for three times the delay; after Alt+F4 or SIGKILL neither holds
                   any more. Skipped (77) where cinnamon-session or its screen saver is
                   missing.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import e2e_run as e2e  # noqa: E402  (the shared driving helpers)
from e2e_run import check, eventually, failures, run, wait_until  # noqa: E402

SAVER_DELAY = 2
SESSION_IDLE_DELAY = 5
# How long the session's screen saver, a Python program, may take to start and answer: on a
# loaded two-core machine it takes many seconds. Its start is waited on, this is only the limit.
SAVER_START_LIMIT = 60


def pixel(probe, x, y):
    return run(probe, "pixel", str(x), str(y), check_rc=False)


def other_monitor_covered(args, env):
    sw, sh = e2e.screen_size()
    half = sw // 2
    panels = [p for p in e2e.dock_windows() if e2e.viewable(p)]
    program = e2e.Program(args.program, env)
    window = program.window

    def on_left():
        g = e2e.frame_rect(window)
        return g is not None and g[0] >= 0 and g[0] + g[2] <= half
    check(eventually(on_left), f"the test stays on the primary monitor ({e2e.frame_rect(window)})")

    def cover():
        for w in e2e.visible_windows(program.process.pid) - {window}:
            if e2e.client_geometry(w) == (half, 0, sw - half, sh):
                return w
        return None
    covering = wait_until(cover, 10)
    check(covering is not None, "a window of ours covers the whole other monitor")
    background = pixel(args.probe, 5, sh // 2)
    spots = [(half + 5, 5), (half + (sw - half) // 2, sh // 2), (sw - 5, sh - 5), (sw - 5, 5)]
    check(eventually(lambda: all(pixel(args.probe, x, y) == background for x, y in spots)),
          f"the other monitor shows only the test's background ({background})")
    check(all(not e2e.viewable(p) for p in panels), "the panel is hidden")

    # The About box, on the test's monitor, centred there.
    program.open_menu()
    e2e.key("Up", "Return")
    about = e2e.find_window("About")
    check(about is not None, "the About box opens")
    if about is not None:
        def centred_on_left():
            r = e2e.frame_rect(about)
            return r is not None and abs(2 * r[0] + r[2] - half) <= 2 and r[0] + r[2] <= half
        check(eventually(centred_on_left, 5),
              f"the About box is centred on the test's monitor ({e2e.frame_rect(about)})")
        e2e.xdotool("windowactivate", "--sync", about)
        e2e.key("Return")
        # The subject's details are typed once the box has gone and the subject-entry screen,
        # with its own layout, has the keyboard.
        check(eventually(lambda: about not in e2e.visible_windows(program.process.pid) and
                         e2e.active_window() == window, 10),
              "OK closes the About box and gives the focus back to the window")
        check(eventually(lambda: e2e.active_layout(args.probe) == "ru"),
              "the layout is ru at subject entry")
    program.enter_subject()
    check(eventually(lambda: e2e.start_button_drawn(window), 5), "the test is ready to begin")
    # The subject takes the pointer over and clicks, right-clicks (the window manager's desktop
    # menu) and types there.
    e2e.xdotool("mousemove", half + 300, sh // 2)
    e2e.xdotool("click", 1)
    e2e.xdotool("click", 3)
    e2e.key("x", "t", "e", "r", "m")
    time.sleep(0.5)
    check(run("xdotool", "getactivewindow", check_rc=False) == window and
          e2e.start_button_drawn(window),
          "after clicks and keys on the other monitor the test still has the focus and its screen")
    check(all(pixel(args.probe, x, y) == background for x, y in spots),
          "no menu or window has appeared on the other monitor")

    program.rate_all()
    # At the finish the pointer is parked in the corner of the test's monitor.
    check(eventually(lambda: run(args.probe, "pointer") == "0 0"),
          f"the pointer is parked on the test's monitor ({run(args.probe, 'pointer')})")
    e2e.xdotool("windowactivate", "--sync", window)
    e2e.key("alt+F4")
    check(program.wait_exit() == 0, "Alt+F4 ends the program with status 0")
    check(covering is None or not e2e.viewable(covering), "the cover has gone with it")
    check(all(e2e.viewable(p) for p in panels), "the panel is back")


def screen_docks(probe, screen):
    display = os.environ["DISPLAY"].split(".")[0] + f".{screen}"
    out = run(probe, "docks", check_rc=False) if screen == 0 else subprocess.run(
        [probe, "docks"], capture_output=True, text=True,
        env=dict(os.environ, DISPLAY=display)).stdout
    return [line.split()[1] for line in out.splitlines() if line.strip()]


def every_screens_panel(args, env):
    for end in ("Alt+F4", "SIGKILL"):
        before = {s: screen_docks(args.probe, s) for s in (0, 1)}
        check(all("viewable" in before[s] for s in (0, 1)),
              f"{end}: a panel is shown on each screen before the start ({before})")
        program = e2e.Program(args.program, env)

        def all_hidden():
            return all(s and all(v == "unmapped" for v in s)
                       for s in (screen_docks(args.probe, 0), screen_docks(args.probe, 1)))
        check(eventually(all_hidden), f"{end}: every screen's panel is hidden during the run "
              f"({screen_docks(args.probe, 0)}, {screen_docks(args.probe, 1)})")
        if end == "Alt+F4":
            e2e.xdotool("windowactivate", "--sync", program.window)
            e2e.key("alt+F4")
        else:
            program.process.send_signal(signal.SIGKILL)
        program.wait_exit()

        def all_back():
            return all("viewable" in screen_docks(args.probe, s) for s in (0, 1))
        check(eventually(all_back), f"{end}: every screen's panel is back after the end")


def screen_saver_held(args, env):
    for end in ("Alt+F4", "SIGKILL"):
        run(args.probe, "saver", str(SAVER_DELAY))
        program = e2e.Program(args.program, env)
        # Longer than the delay, twice over, with nobody at the station.
        time.sleep(3 * SAVER_DELAY)
        state, idle = (run(args.probe, "saver").split() + ["", ""])[:2]
        check(state == "off" and int(idle or 0) >= 2 * SAVER_DELAY * 1000,
              f"{end}: idle {idle} ms with a {SAVER_DELAY} s delay, the saver is {state}")
        if end == "Alt+F4":
            e2e.xdotool("windowactivate", "--sync", program.window)
            e2e.key("alt+F4")
        else:
            program.process.send_signal(signal.SIGKILL)
        program.wait_exit()
        check(eventually(lambda: run(args.probe, "saver").startswith("on"), 3 * SAVER_DELAY),
              f"{end}: the server's screen saver comes on again after the end")
        e2e.xdotool("mousemove_relative", "1", "1")  # the station touched: saver off


SESSION_FILE = """[Cinnamon Session]
Name=Velmora test
RequiredComponents=velmora-idle-component;
DesktopName=X-Cinnamon
"""
# The one component a session must have: something that waits, ended with the session.
COMPONENT = """[Desktop Entry]
Type=Application
Name=Velmora idle component
Exec=sleep 600
"""
SYSTEM_BUS = """<busconfig><type>system</type><listen>unix:path={path}</listen>
<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*"/>
<allow receive_sender="*"/><allow own="*"/></policy></busconfig>"""


class SessionManager:
    """cinnamon-session with a session of one idle component, on a session bus and a stand-in
    system bus of its own, in a home of its own; everything stopped by the groups started."""

    def __init__(self):
        self.work = tempfile.mkdtemp(prefix="velmora-session.")
        data = os.path.join(self.work, "data")
        os.makedirs(os.path.join(data, "cinnamon-session", "sessions"))
        os.makedirs(os.path.join(data, "applications"))
        runtime = os.path.join(self.work, "run")
        os.makedirs(runtime, mode=0o700)
        with open(os.path.join(data, "cinnamon-session", "sessions", "velmora.session"),
                  "w") as f:
            f.write(SESSION_FILE)
        with open(os.path.join(data, "applications", "velmora-idle-component.desktop"),
                  "w") as f:
            f.write(COMPONENT)
        with open(os.path.join(self.work, "system.conf"), "w") as f:
            f.write(SYSTEM_BUS.format(path=os.path.join(self.work, "system_bus")))
        # No autostart entries of the machine's own (an empty configuration folder): the
        # session would start the desktop's settings daemons, which outlive its end.
        self.env = dict(os.environ, HOME=self.work, XDG_DATA_HOME=data,
                        XDG_DATA_DIRS=f"{data}:/usr/share", XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(self.work, "config"),
                        XDG_CONFIG_DIRS=os.path.join(self.work, "no-autostart"),
                        GSETTINGS_BACKEND="dconf")
        # What the session starts writes to a log of its own, never to the row's output: a
        # process left holding that would keep ctest waiting past the row's end.
        self.log = open(os.path.join(self.work, "session.log"), "wb")
        self.groups = []
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.bus(
            "--config-file=" + os.path.join(self.work, "system.conf"))
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus("--session")
        # Cinnamon's session manager from 6.0 on has the idle time from its window manager.
        monitor = self.start(["/usr/bin/python3", os.path.join(HERE, "wm_idle_monitor.py")],
                             stdout=subprocess.PIPE, text=True)
        self.monitor_ready = monitor.stdout.readline().strip() == "ready"
        self.start(["cinnamon-session", "--session=velmora"], stdout=self.log)

    def start(self, argv, **kw):
        p = subprocess.Popen(argv, env=self.env, start_new_session=True,
                             stderr=self.log, **kw)
        self.groups.append(p)
        return p

    def bus(self, config):
        p = self.start(["dbus-daemon", "--nofork", "--print-address=1", config],
                       stdout=subprocess.PIPE)
        return p.stdout.readline().decode().strip()

    def gsettings(self, *args):
        subprocess.run(["gsettings", *args], env=self.env, capture_output=True, timeout=30)

    def saver_owned(self):
        try:
            return "true" in subprocess.run(
                ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                 "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
                 "org.cinnamon.ScreenSaver"], env=self.env, capture_output=True, text=True,
                timeout=10).stdout
        except subprocess.TimeoutExpired:
            return False

    def saver_state(self):
        """What the saver started here says of itself; nothing while none owns its name. A
        query then would have the bus start a saver of its own (the saver's service is
        activatable), one that no stop of the row's would end."""
        try:
            if not self.saver_owned():
                return ""
            return subprocess.run(["cinnamon-screensaver-command", "--query"], env=self.env,
                                  capture_output=True, text=True, timeout=10).stdout
        except subprocess.TimeoutExpired:
            return ""

    def saver_active(self):
        return "is active" in self.saver_state()

    def presence(self):
        """The session's own presence status: 0 available, 3 idle."""
        out = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.gnome.SessionManager",
             "--object-path", "/org/gnome/SessionManager/Presence", "--method",
             "org.freedesktop.DBus.Properties.Get", "org.gnome.SessionManager.Presence",
             "status"], env=self.env, capture_output=True, text=True, timeout=10).stdout
        return out.strip()

    def idle_inhibited(self):
        out = subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.gnome.SessionManager",
             "--object-path", "/org/gnome/SessionManager", "--method",
             "org.gnome.SessionManager.IsInhibited", "8"],
            env=self.env, capture_output=True, text=True, timeout=10).stdout
        return "true" in out if out else None

    def down(self):
        for p in reversed(self.groups):
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for p in reversed(self.groups):
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                pass
            # Whatever of the group outlived its leader goes too.
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            p.wait(5)
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)


class Touching:
    """The station touched (a one-pixel move there and back) every second, well inside the
    idle delay, while the set-up waits: however slowly the saver or the program starts, the
    session does not go idle before the row leaves the station alone. The saver reacts only
    to the session's changes to idle, so one that went idle before the saver listened would
    never bring it on, and one that went idle before the program held would bring it on in
    the middle of the run."""

    def __init__(self):
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.touch, daemon=True)

    def touch(self):
        step = 1
        while not self.stop.is_set():
            subprocess.run(["xdotool", "mousemove_relative", "--", str(step), str(step)],
                           capture_output=True)
            step = -step
            self.stop.wait(1.0)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()


def start_saver(session, what):
    """A new screen saver, started and answering, off, with the station touched meanwhile."""
    with Touching():
        saver = session.start(["cinnamon-screensaver"], stdout=subprocess.DEVNULL)
        check(eventually(lambda: "inactive" in session.saver_state(), SAVER_START_LIMIT, 0.5),
              f"{what}: a new screen saver runs, off ({session.saver_state().strip()!r}, "
              f"presence {session.presence()})")
    return saver


def idle_session(what):
    """A session of its own, idling after SESSION_IDLE_DELAY s without a lock, and its saver
    started and off. A session each time: a saver started again in a session that has idled
    once came on with the session awake (under load), or never again (Cinnamon 6)."""
    session = SessionManager()
    check(session.monitor_ready, f"{what}: the window manager's idle monitor is stood in for")
    check(eventually(lambda: session.idle_inhibited() is False, 20),
          f"{what}: the session manager runs and nothing inhibits idling")
    session.gsettings("set", "org.cinnamon.desktop.session", "idle-delay",
                      str(SESSION_IDLE_DELAY))
    session.gsettings("set", "org.cinnamon.desktop.screensaver", "lock-enabled", "false")
    start_saver(session, what)
    return session


def session_idle_inhibited(args, env):
    if shutil.which("cinnamon-session") is None or \
            shutil.which("cinnamon-screensaver") is None:
        print("e2e_monitors session: SKIP: cinnamon-session or its screen saver is missing")
        sys.exit(77)
    # Without the program the session goes idle after the delay and the saver comes on: the
    # row can see what it must not see during the run.
    session = idle_session("without the program")
    try:
        check(eventually(session.saver_active, 3 * SESSION_IDLE_DELAY, 0.5),
              f"without the program the screen saver comes on after {SESSION_IDLE_DELAY} s idle "
              f"(presence {session.presence()})")
    finally:
        session.down()
    for end in ("Alt+F4", "SIGKILL"):
        session = idle_session(end)
        try:
            # The program started and holding, the station touched until then.
            bus = session.env["DBUS_SESSION_BUS_ADDRESS"]
            with Touching():
                program = e2e.Program(args.program, dict(env, DBUS_SESSION_BUS_ADDRESS=bus))
                check(eventually(lambda: session.idle_inhibited(), SAVER_START_LIMIT),
                      f"{end}: while the program runs the session is not to be idled")
            check(not session.saver_active(), f"{end}: the saver is off when the station is "
                  f"left alone (presence {session.presence()})")
            # Three times the delay with nobody at the station: no saver.
            came_on = e2e.wait_until(session.saver_active, 3 * SESSION_IDLE_DELAY, 0.2)
            check(not came_on, f"{end}: no screen saver for {3 * SESSION_IDLE_DELAY} s of idling "
                  f"during the run (presence {session.presence()})")
            if end == "Alt+F4":
                e2e.xdotool("windowactivate", "--sync", program.window)
                e2e.key("alt+F4")
            else:
                program.process.send_signal(signal.SIGKILL)
            program.wait_exit()
            check(eventually(lambda: session.idle_inhibited() is False, 5),
                  f"{end}: after the end the session may idle again")
            check(eventually(session.saver_active, 3 * SESSION_IDLE_DELAY, 0.5),
                  f"{end}: after the end the screen saver comes on again when idle")
        finally:
            session.down()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--row", choices=("monitors", "screens", "idle", "session"), required=True)
    args = parser.parse_args()
    e2e.PROBE[0] = args.probe
    session_dir = os.environ.get("VELMORA_X_SESSION_DIR", "/tmp")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=os.path.join(session_dir, "config"),
               XDG_CONFIG_DIRS=os.path.join(session_dir, "xdg"),
               VELMORA_TEST_STATION_DIR=os.path.join(session_dir, "xdg"))
    {"monitors": other_monitor_covered, "screens": every_screens_panel,
     "idle": screen_saver_held, "session": session_idle_inhibited}[args.row](args, env)
    print(f"e2e_monitors {args.row}: {'FAILED' if failures else 'passed'} "
          f"({len(failures)} failed checks)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
