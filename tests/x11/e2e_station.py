#!/usr/bin/env python3
"""The station session, started as a display manager starts it after login.

Run inside x-session.sh --sound (an X server, no window manager) on a session bus of its own.
It installs the build with `cmake --install` under a folder of its own, reads the installed
session file and runs its Exec line through the shell, as the display manager's session script
does, with the installed programs first on PATH and the session's stderr in a log file as
~/.xsession-errors would hold it. Then, on this screen:

- the window covers the whole screen, with the design scaled and centred (the sign-in fields
  where the scale rule draws them, and a whole run clicked where the controls are drawn);
- the About box is centred and has the keyboard without anyone giving it; a whole run by
  keyboard and pointer, with us then ru and both chimes recorded, the pointer parked;
- Alt+F4 on the finish screen ends the run, and the next subject's sign-in screen comes back
  by itself (the seconds it takes are printed);
- right and middle clicks, Alt+F2, Ctrl+Alt+T, Alt+Tab and Ctrl+Alt+Backspace bring up nothing
  but the program's own window menu, and the X server and the session stay;
- the operator's way out (closed before a subject is registered) ends the session.

With --kiosk-wm a window manager runs that sizes every window itself and cannot maximise one
(matchbox): the window has the whole screen with the design scaled to it.
With --backoff the program cannot start at all: the session starts it again after 1, 2 and 4
seconds and so on, says why on its log, and a SIGTERM ends the session at once, also while it
waits.
With --shots DIR it keeps screenshots of the station's screens there.
"""
import argparse
import array
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "win"))
sys.path.insert(0, HERE)
import design_geometry  # noqa: E402
import e2e_run  # noqa: E402  (the X-side helpers and the chime analysis of the desktop runs)
from e2e_run import RATE, chime_note, client_geometry, key, loud_between, run  # noqa: E402
from harness import check, failures, wait_until  # noqa: E402


def screen_size():
    return e2e_run.screen_size()


def viewable_top_levels():
    """Every mapped window straight under the root, as the X server has them."""
    out = run("xwininfo", "-root", "-children", check_rc=False)
    ids = re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)
    return {w for w in ids if "IsViewable" in run("xwininfo", "-id", w, check_rc=False)}


def x_server_answers():
    return subprocess.run(["xdpyinfo"], capture_output=True).returncode == 0


def main_window(other_than=None):
    """The program's main window and its process, once it is mapped (and not the given one)."""
    def search():
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Velmora$"],
                             capture_output=True, text=True).stdout.split()
        for w in out:
            pid = run("xdotool", "getwindowpid", w, check_rc=False)
            if pid.isdigit() and int(pid) != other_than:
                return w, int(pid)
        return None
    return wait_until(search, 20)


def shoot(args, name):
    if args.shots and shutil.which("import"):
        sw, sh = screen_size()
        os.makedirs(args.shots, exist_ok=True)
        subprocess.run(["import", "-window", "root",
                        os.path.join(args.shots, f"station-{sw}x{sh}-{name}.png")],
                       capture_output=True)


def pixel(probe, x, y):
    return tuple(int(v) for v in run(probe, "pixel", str(x), str(y)).split())


WHITE = (255, 255, 255)


def fields_in_place(probe, sw, sh):
    """Whether the sign-in screen's two fields are drawn where the scale rule puts them: white
    at both ends of the first and in the second, the window's grey just left of its box. At
    the design's own size the first field's right end is bare window on a larger screen."""
    ux, uy, uw, uh = design_geometry.rect("EditUser", sw, sh)
    gx, gy, _, _ = design_geometry.rect("GroupBoxUser", sw, sh)
    inside = [(ux + 6, uy + uh // 2), (ux + uw - 6, uy + uh // 2),
              design_geometry.centre("EditPassword", sw, sh)]
    return all(pixel(probe, x, y) == WHITE for x, y in inside) and \
        pixel(probe, gx - 3, gy + 30) != WHITE


class Session:
    """The session file's command, run as the display manager's session script runs it."""

    def __init__(self, tree, work, extra_env=None):
        with open(os.path.join(tree, "usr/share/xsessions/velmora-station.desktop")) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        self.exec_line = entry["Exec"]
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.log_path = os.path.join(home, ".xsession-errors")
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb",
                   PATH=os.path.join(tree, "usr/bin") + ":" + os.environ["PATH"],
                   XDG_CONFIG_HOME=os.path.join(work, "config"),
                   XDG_CONFIG_DIRS=os.path.join(work, "xdg"),
                   VELMORA_TEST_STATION_DIR=os.path.join(work, "xdg"))
        env.update(extra_env or {})
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen(["/bin/sh", "-c", "exec " + self.exec_line], env=env,
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, cwd=home)

    def text(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def ended(self, seconds):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            if self.ended(10) is None:
                self.process.kill()
                self.process.wait()
        self.log.close()


def install(args, work):
    tree = os.path.join(work, "tree")
    subprocess.run([args.cmake, "--install", args.build, "--prefix", os.path.join(tree, "usr")],
                   check=True, stdout=subprocess.DEVNULL)
    return tree


def record(path, env):
    recording = subprocess.Popen(
        ["parec", "--latency-msec=20", f"--device={env['VELMORA_TEST_SINK']}.monitor",
         "--format=s16le", f"--rate={RATE}", "--channels=1", "--raw", path])
    size = wait_until(lambda: os.path.exists(path) and os.path.getsize(path), 10) or 0
    return recording, time.monotonic() - size / 2 / RATE


def samples_of(recording, path):
    recording.terminate()
    recording.wait(10)
    samples = array.array("h")
    with open(path, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 2 * 2])
    return samples


def about_and_ok(window, pid, sw, sh, args, centred_check):
    """The About box from the window menu, by a right click; its OK by Return, with no window
    manager to give it the keyboard."""
    before = e2e_run.visible_windows(pid)
    e2e_run.click(window, 500, 40, button=3)
    check(wait_until(lambda: e2e_run.visible_windows(pid) - before, 5) is not None,
          "a right click opens the window menu")
    key("Up", "Return")  # its last entry: "О программе"
    about = e2e_run.find_window("About")
    check(about is not None, "the About box opens from the window menu")
    if about is None:
        return
    if centred_check:
        def centred():
            g = client_geometry(about)
            return g is not None and abs(2 * g[0] + g[2] - sw) <= 2 and \
                abs(2 * g[1] + g[3] - sh) <= 2
        check(wait_until(centred, 5) is not None,
              f"the About box is centred on the screen ({client_geometry(about)})")
        shoot(args, "about")
    check(wait_until(lambda: run("xdotool", "getwindowfocus", check_rc=False) == about, 5)
          is not None, "the About box has the keyboard focus")
    key("Return")  # OK is the default button
    check(wait_until(lambda: about not in e2e_run.visible_windows(pid), 5) is not None,
          "Return presses OK")


def focus_is(window):
    return wait_until(lambda: run("xdotool", "getwindowfocus", check_rc=False) == window, 5) \
        is not None


def calendar(args, window, sw, sh):
    """The calendar drops down from its button, whole on the screen, takes the keys, and Esc
    gives the keyboard back to the window."""
    factor, ox, oy = design_geometry.scale(sw, sh)
    button = (ox + round((303 + 179 + 137 - 12) * factor), oy + round((120 + 30 + 14) * factor))
    before = viewable_top_levels()
    e2e_run.click(window, *button)
    popup = wait_until(lambda: viewable_top_levels() - before, 5)
    check(popup is not None and len(popup) == 1, "the calendar button opens the calendar")
    if popup:
        g = client_geometry(next(iter(popup)))
        check(g is not None and g[0] >= 0 and g[1] >= 0 and g[0] + g[2] <= sw and
              g[1] + g[3] <= sh, f"the calendar lies on the screen ({g})")
        shoot(args, "calendar")
    key("Escape")
    check(wait_until(lambda: viewable_top_levels() == before, 5) is not None,
          "Esc closes the calendar")
    check(focus_is(window), "the window has the keyboard again after the calendar")


def error_box(args, window, pid, sw, sh):
    """An invalid birth date: the error box comes up centred, with the keyboard, and its OK
    gives the keyboard back to the window; the date is then cleared, which passes."""
    e2e_run.click(window, *design_geometry.centre("ceDateBurn", sw, sh))
    before = e2e_run.visible_windows(pid)
    key("End", "shift+Home", "3", "1", "x", "x", "Return")

    def box():
        for w in e2e_run.visible_windows(pid) - before:
            if run("xdotool", "getwindowname", w, check_rc=False) == "Velmora.Demo":
                return w
        return None
    found = wait_until(box, 10)
    check(found is not None, "an invalid birth date brings up the error box")
    if found is None:
        return
    g = client_geometry(found)
    check(g is not None and abs(2 * g[0] + g[2] - sw) <= 2 and abs(2 * g[1] + g[3] - sh) <= 2,
          f"the error box is centred on the screen ({g})")
    check(focus_is(found), "the error box has the keyboard focus")
    shoot(args, "error-box")
    key("Return")
    check(wait_until(lambda: found not in e2e_run.visible_windows(pid), 5) is not None,
          "Return closes the error box")
    check(focus_is(window), "the window has the keyboard again after the error box")
    key("End", "shift+Home", "BackSpace")


def whole_run(args, session, sw, sh):
    found = main_window()
    check(found is not None, "the session shows the program's window")
    if found is None:
        return None
    window, pid = found
    check(wait_until(lambda: client_geometry(window) == (0, 0, sw, sh), 10) is not None,
          f"the window covers the whole {sw}x{sh} screen (has {client_geometry(window)})")
    check(wait_until(lambda: run("xdotool", "getwindowfocus", check_rc=False) == window, 5)
          is not None, "the window has the keyboard focus")
    check(wait_until(lambda: e2e_run.active_layout(args.probe) == "us", 10) is not None,
          "the layout is us at start")
    shoot(args, "first")
    about_and_ok(window, pid, sw, sh, args, centred_check=True)
    check(wait_until(lambda: e2e_run.active_layout(args.probe) == "ru", 10) is not None,
          "the layout is ru after sign-in")
    check(wait_until(lambda: fields_in_place(args.probe, sw, sh), 5) is not None,
          f"the design is scaled and centred: the fields at "
          f"{design_geometry.rect('EditUser', sw, sh)}")
    shoot(args, "subject-entry")
    # Typed where the focus is: the code, Tab, the surname; then the birth date's calendar and
    # error box, and Enter.
    key("1", "7", "Tab", "4", "2")
    calendar(args, window, sw, sh)
    error_box(args, window, pid, sw, sh)
    key("Return")
    check(wait_until(lambda: e2e_run.start_button_drawn(window), 5) is not None,
          "the subject entry typed with the keyboard begins the test")
    shoot(args, "instruction")
    program = e2e_run.Program.__new__(e2e_run.Program)
    program.window = window
    program.rate_all()
    check(wait_until(lambda: run(args.probe, "pointer") == "0 0", 10) is not None,
          "a whole run by pointer and keyboard ends with the pointer parked at (0, 0)")
    shoot(args, "finish")
    return window, pid


def escapes(args, window, pid):
    """Nothing but the program's own window menu comes up, and nothing ends the server."""
    sw, sh = screen_size()
    before = viewable_top_levels()
    for x, y in [(5, 5), (sw // 2, sh // 2), (sw - 5, sh - 5)]:
        e2e_run.click(window, x, y, button=2)
    for x, y in [(5, 5), (sw - 5, sh - 5)]:
        e2e_run.click(window, x, y, button=3)
        menu = wait_until(lambda: viewable_top_levels() - before, 5)
        check(menu is not None and all(
            int(run("xdotool", "getwindowpid", m, check_rc=False) or 0) == pid
            or "Velmora" in run("xprop", "-id", m, "WM_CLASS", check_rc=False)
            for m in menu), f"a right click at ({x}, {y}) opens only the program's window menu")
        key("Escape")
        check(wait_until(lambda: viewable_top_levels() == before, 5) is not None,
              "Esc closes the window menu")
    for keys in ["alt+F2", "ctrl+alt+t", "alt+Tab", "ctrl+alt+BackSpace"]:
        key(keys)
    # Nothing is expected to come: a second, generous for a window to map here, is waited.
    time.sleep(1.0)
    check(viewable_top_levels() == before,
          "middle clicks, Alt+F2, Ctrl+Alt+T, Alt+Tab and Ctrl+Alt+Backspace bring up nothing")
    check(x_server_answers(), "the X server is still there")
    check(main_window() == (window, pid), "the same program is still running")
    options = run("xprop", "-root", "_XKB_RULES_NAMES", check_rc=False)
    check("terminate" not in options, f"no key option ends the X server ({options})")


def station(args, work):
    tree = install(args, work)
    sw, sh = screen_size()
    check("window id" not in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check_rc=False),
          "no window manager runs")
    recorded = os.path.join(work, "monitor.raw")
    recording, recorded_from = record(recorded, os.environ)
    time.sleep(0.5)
    session = Session(tree, work)
    started_at = time.monotonic() - recorded_from
    try:
        first = whole_run(args, session, sw, sh)
        if first is None:
            return
        window, pid = first
        finished_at = time.monotonic() - recorded_from
        time.sleep(2.5)  # the finish chime plays out
        closed = time.monotonic()
        key("alt+F4")
        again = main_window(other_than=pid)
        check(again is not None, "Alt+F4 on the finish screen ends the run and a fresh program "
              "comes up")
        if again is None:
            return
        window, pid = again
        check(wait_until(lambda: client_geometry(window) == (0, 0, sw, sh), 10) is not None,
              "the next subject's window covers the screen")
        back = time.monotonic() - closed
        print(f"the next subject's sign-in screen is back {back:.2f} s after Alt+F4", flush=True)
        # The figure is printed above; the bound only catches a station that does not come
        # back, generous for a loaded two-core machine.
        check(back < 10, "the next subject's screen is back within 10 s")
        samples = samples_of(recording, recorded)
        print(f"recorded {len(samples) / RATE:.1f} s; started at {started_at:.1f} s, finished at "
              f"{finished_at:.1f} s; loud at {e2e_run.loud_times(samples)}", flush=True)
        first_note = chime_note(samples, started_at, started_at + 4.0, first=True)
        start_chime = loud_between(samples, started_at, started_at + 4.0) and first_note == 523.25
        check(start_chime, f"the start chime plays from its first note ({first_note} Hz first)")
        finish_chime = loud_between(samples, finished_at - 1.0, finished_at + 3.0) and \
            chime_note(samples, finished_at - 1.0, finished_at + 3.5, first=False) == 392.0
        check(finish_chime, "the finish chime plays to its last note")
        if not (start_chime and finish_chime) and args.shots:
            # The recording kept to listen to (s16le, mono, RATE Hz).
            os.makedirs(args.shots, exist_ok=True)
            shutil.copyfile(recorded, os.path.join(args.shots, f"station-{sw}x{sh}-monitor.raw"))

        escapes(args, window, pid)
        # The operator's way out: the sign-in screen closed with Esc, no subject registered.
        about_and_ok(window, pid, sw, sh, args, centred_check=False)
        key("Escape")
        status = session.ended(15)
        check(status == 0, f"closing before a subject is registered ends the session ({status})")
        check("before a subject was registered" in session.text(), "the session's log says why")
        check(x_server_answers(), "the X server stays after the session")
    finally:
        if recording.poll() is None:
            recording.terminate()
        session.stop()
        print("session log:\n" + session.text(), flush=True)


def kiosk_window_manager(args, work):
    """Under a window manager that sizes every window itself and cannot maximise one, the
    window has the whole screen and the design is scaled to it, not left at its own size."""
    if not shutil.which("matchbox-window-manager"):
        print("e2e station: SKIP: matchbox-window-manager is not installed")
        return 77
    wm = subprocess.Popen(["matchbox-window-manager", "-use_titlebar", "no"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    tree = install(args, work)
    session = None
    try:
        check(wait_until(lambda: "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                    check_rc=False), 10) is not None,
              "the window manager runs")
        session = Session(tree, work)
        sw, sh = screen_size()
        found = main_window()
        check(found is not None, "the session shows the program's window")
        if found is None:
            return 1
        window, pid = found
        check(wait_until(lambda: client_geometry(window) == (0, 0, sw, sh), 10) is not None,
              f"the window has the whole screen ({client_geometry(window)})")
        before = e2e_run.visible_windows(pid)
        e2e_run.click(window, 500, 40, button=3)
        wait_until(lambda: e2e_run.visible_windows(pid) - before, 5)
        key("Up", "Return")
        about = e2e_run.find_window("About")
        check(about is not None, "the About box opens from the window menu")
        if about is not None:
            check(focus_is(about), "the About box has the keyboard focus")
            key("Return")
        check(wait_until(lambda: fields_in_place(args.probe, sw, sh), 5) is not None,
              f"the design is scaled to the screen: the fields at "
              f"{design_geometry.rect('EditUser', sw, sh)}")
        shoot(args, "kiosk-window-manager")
        key("Escape")
        check(session.ended(15) == 0, "closing before a subject is registered ends the session")
    finally:
        if session is not None:
            session.stop()
        wm.terminate()
        wm.wait(10)
    return None


def backoff(args, work):
    tree = install(args, work)
    # A Qt platform that does not exist: the program ends at once, as one that cannot start.
    session = Session(tree, work, {"QT_QPA_PLATFORM": "velmora-none"})
    waits = []  # each wait the log announces, and when it was seen
    try:
        def retries():
            found = re.findall(r"starting it again in (\d+) s", session.text())
            while len(waits) < len(found):
                waits.append((int(found[len(waits)]), time.monotonic()))
            return len(waits) >= 5
        check(wait_until(retries, 45) is not None,
              f"the session starts the program again, waiting longer each time ({waits})")
        delays = [w[0] for w in waits[:5]]
        check(delays == [1, 2, 4, 8, 16], f"the waits double from a second ({delays})")
        gaps = [b[1] - a[1] for a, b in zip(waits, waits[1:5])]
        # The log is read every 50 ms: a line may be seen that much late.
        check(all(d - 0.3 <= g < d + 5 for d, g in zip(delays, gaps)),
              f"each start comes after its wait ({[round(g, 1) for g in gaps]} s)")
        check("status" in session.text(), "the log gives the program's status")
        stopped = time.monotonic()
        session.process.send_signal(signal.SIGTERM)
        status = session.ended(20)
        took = time.monotonic() - stopped
        # A 16-second wait is under way: ending in half of it is ending at once, with room for a
        # loaded machine, and far from the whole wait.
        check(status == 0 and took < 8,
              f"SIGTERM ends the session at once while it waits (status {status}, {took:.1f} s)")
    finally:
        session.stop()
        print("session log:\n" + session.text(), flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--probe", required=True)
    parser.add_argument("--backoff", action="store_true")
    parser.add_argument("--kiosk-wm", action="store_true")
    parser.add_argument("--shots")
    args = parser.parse_args()
    e2e_run.PROBE[0] = args.probe
    work = tempfile.mkdtemp(prefix="velmora-station-")
    try:
        row = backoff if args.backoff else kiosk_window_manager if args.kiosk_wm else station
        if row(args, work) == 77:
            return 77
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"e2e: {'FAILED' if failures else 'passed'} ({len(failures)} failed checks)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
