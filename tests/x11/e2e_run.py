#!/usr/bin/env python3
"""End-to-end run of the program on a real X desktop, driven from outside with xdotool.

Run inside x-session.sh (at 1280x1024 or, with --screen, a smaller screen). With the full
desktop (window manager, panel, sound server) it checks, for each way of ending the program,
that the panel is unmapped while the program runs and mapped again afterwards; over a whole run
it checks the keyboard layout (us at start, ru after sign-in), the pointer parked at (0, 0)
after the finish, the window's title and maximised state, that the maximised frame fits the
screen, that the About box's frame is centred, that the restored window keeps its size against
a resize request and a drag of its border yet can be maximised again, and that both sounds
reached the sound server: the start chime from its first note at the start, the finish chime to
its last note at the finish. With --bare (no panel, no sound server) with a home it cannot write
to, it checks that a whole run completes and the program exits cleanly, and then again with a
sound server that takes the connection and never answers.
With --whole-run it only completes one run and closes the program, clicking where the
controls are drawn at the scale the window has on that screen.
"""
import argparse
import array
import math
import os
import signal
import socket
import subprocess
import threading
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "win"))
import design_geometry  # noqa: E402
from harness import check, failures, wait_until  # noqa: E402
from sound_cues_test import analyse  # noqa: E402  (the chimes' notes, shared with wine's test)

RATE = 22050


def run(*args, check_rc=True):
    result = subprocess.run(args, capture_output=True, text=True, timeout=30)
    if check_rc and result.returncode != 0:
        raise RuntimeError(f"{args}: {result.stderr.strip()}")
    return result.stdout.strip()


def eventually(predicate, seconds=10.0, step=0.05):
    return bool(wait_until(predicate, seconds, step))


def xdotool(*args):
    return run("xdotool", *map(str, args))


def dock_windows():
    """Mapped and unmapped panel windows managed by the window manager (tint2's)."""
    ids = []
    for line in run("xprop", "-root", "_NET_CLIENT_LIST", check_rc=False).split("#")[1:]:
        for token in line.replace(",", " ").split():
            if token.startswith("0x") and "DOCK" in run("xprop", "-id", token,
                                                       "_NET_WM_WINDOW_TYPE", check_rc=False):
                ids.append(token)
    return ids


def viewable(window_id):
    return "IsViewable" in run("xwininfo", "-id", window_id, check_rc=False)


def find_window(name, pid=None):
    def search():
        args = ["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"]
        if pid is not None:
            # Both must hold: mutter 48 draws an X11 window's title bar in a window of its own
            # bearing the same title.
            args[2:2] = ["--all", "--pid", str(pid)]
        out = subprocess.run(args, capture_output=True, text=True).stdout.split()
        return out[0] if out else None
    return wait_until(search, 15)


def screen_size():
    for line in run("xwininfo", "-root").splitlines():
        if line.strip().startswith("-geometry"):
            size = line.split()[1].split("+")[0]
            w, h = size.split("x")
            return int(w), int(h)
    raise RuntimeError("no root geometry")


def client_geometry(window):
    """Left, top, width and height of a window's client area on the screen."""
    values = {}
    for line in run("xwininfo", "-id", window, check_rc=False).splitlines():
        name, _, value = line.strip().partition(":")
        values[name] = value.strip()
    try:
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))
    except (KeyError, ValueError):
        return None


def frame_extents(window):
    """Left, right, top and bottom of the frame the window manager put round a window."""
    out = run("xprop", "-id", window, "_NET_FRAME_EXTENTS", check_rc=False)
    if "=" not in out:
        return None
    parts = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    return tuple(parts) if len(parts) == 4 else None


def frame_rect(window):
    g, e = client_geometry(window), frame_extents(window)
    if g is None or e is None:
        return None
    x, y, w, h = g
    left, right, top, bottom = e
    return x - left, y - top, w + left + right, h + top + bottom


def pointer_position():
    """Where the X server puts the pointer, as (x, y), or None."""
    words = dict(w.split(":", 1) for w in run("xdotool", "getmouselocation",
                                               check_rc=False).split() if ":" in w)
    try:
        return int(words["x"]), int(words["y"])
    except (KeyError, ValueError):
        return None


def active_window():
    return run("xdotool", "getactivewindow", check_rc=False)


def menu_holds_keyboard():
    """Whether a client (a menu just shown) holds the keyboard grab."""
    return run(PROBE[0], "grabbed", check_rc=False) == "yes"


def transient_for(window):
    """The window a dialog or menu window stands for (as a number), or None."""
    out = run("xprop", "-id", window, "WM_TRANSIENT_FOR", check_rc=False)
    try:
        return int(out.rsplit("#", 1)[1].split()[0], 16) if "#" in out else None
    except (IndexError, ValueError):
        return None


def visible_windows(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), ""],
                         capture_output=True, text=True).stdout.split()
    return set(out)


def click(window, x, y, button=1):
    xdotool("mousemove", "--window", window, x, y)
    xdotool("click", button)
    time.sleep(0.02)


def key(*names):
    xdotool("key", "--delay", 30, *names)
    time.sleep(0.02)


class Program:
    def __init__(self, path, env):
        self.process = subprocess.Popen([path], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT)
        self.started = time.monotonic()
        self.window = find_window("Velmora", self.process.pid)
        if self.window is None:
            self.process.kill()
            raise RuntimeError("the main window did not appear")
        self.wait_focused()

    def wait_focused(self):
        """Until the window manager has taken the window and given it the focus: keys and
        clicks sent from then on reach it. Generous, for a loaded two-core machine."""
        if not eventually(lambda: active_window() == self.window, 15):
            raise RuntimeError("the window manager did not activate the main window")

    def at(self, name):
        """Where a control is drawn in the window as it is now (client coordinates)."""
        g = client_geometry(self.window)
        return design_geometry.centre(name, g[2], g[3]) if g else (0, 0)

    def open_menu(self, x=500, y=40):
        """The window menu, by a right click on the background; true once it is shown and
        holds the keyboard, so that the keys sent next reach it."""
        before = visible_windows(self.process.pid)

        def shown():
            return len(visible_windows(self.process.pid) - before) > 0

        for _ in range(2):
            click(self.window, x, y, button=3)
            # Generous: a loaded two-core station takes seconds, not tens of them.
            if eventually(lambda: shown() and menu_holds_keyboard(), 10):
                return True
            if shown():
                return False  # shown, but never took the keyboard
            # Cinnamon on a busy machine now and then loses the first right click; with no
            # menu on screen a second one can only open it.
        return False

    def open_about_and_ok(self, check_centred=False):
        check(self.open_menu(), "the window menu opens and holds the keyboard")
        key("Up", "Return")  # its last entry: "О программе"
        about = find_window("About")
        check(about is not None, "the About box opens from the window menu")
        if about is None:
            raise RuntimeError("the About box did not open")
        if check_centred and about is not None:
            sw, sh = screen_size()

            def centred():
                r = frame_rect(about)
                return r is not None and abs(2 * r[0] + r[2] - sw) <= 2 and \
                    abs(2 * r[1] + r[3] - sh) <= 2
            check(eventually(centred, 5),
                  f"the About box's frame is centred on the screen ({frame_rect(about)})")
        xdotool("windowactivate", "--sync", about)
        key("Return")  # OK is the default button
        # Some window managers fade the box out, holding the focus meanwhile.
        check(eventually(lambda: about not in visible_windows(self.process.pid) and
                         active_window() == self.window, 10),
              "OK closes the About box and gives the focus back to the window")

    def enter_subject(self, bad_date=False):
        key("1", "7", "Tab", "4", "2")
        if bad_date:
            self.refuse_bad_date()
        key("Return")
        self.wait_test_screen()

    def wait_test_screen(self):
        check(eventually(lambda: start_button_drawn(self.window), 10),
              "the subject's details bring the test screen to the front")

    def refuse_bad_date(self):
        """A birth date that is no date (digits and letters, typed as the subject's keyboard
        gives them): Enter shows the error box and keeps the subject-entry screen; after OK the
        date is put right and the same Enter goes on."""
        click(self.window, *self.at("ceDateBurn"))
        before = visible_windows(self.process.pid)
        key("End", "shift+Home", "3", "1", "x", "x", "Return")

        def error_box():
            for w in visible_windows(self.process.pid) - before:
                if run("xdotool", "getwindowname", w, check_rc=False) == "Velmora.Demo":
                    return w
            return None
        box = wait_until(error_box, 10)
        check(box is not None, "an invalid birth date brings up the error box")
        check(not start_button_drawn(self.window), "an invalid birth date keeps the test away")
        if box is not None:
            xdotool("windowactivate", "--sync", box)
            key("Return")
            check(eventually(lambda: box not in visible_windows(self.process.pid), 5),
                  "OK closes the error box")
        # An empty field passes, whatever the layout's date separator key.
        key("End", "shift+Home", "BackSpace")

    def rate_all(self):
        # Where the controls are drawn, for the window's client area as it is now.
        scale = [self.at(f"ScaleButton{n + 1}") for n in range(5)]
        cont = self.at("bbFinish")
        click(self.window, *self.at("bbStart"))
        for item in range(1, 76):
            click(self.window, *scale[item % 5])
            if item % 2:
                key("Return")
            else:
                click(self.window, *cont)

    def wait_exit(self, seconds=10):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return None


def start_button_drawn(window):
    """Whether the test screen is in front: its Start button covers the sign-in screen's
    empty grey there."""
    g = client_geometry(window)
    if not g:
        return False
    x, y, w, h = design_geometry.rect("bbStart", g[2], g[3])
    area = (x + w // 4, y + h // 4, w // 2, h // 2)
    out = run(PROBE[0], "colours", window, *map(str, area), check_rc=False)
    return int(out or 0) > 1


PROBE = [None]


def layout(probe):
    group, names = run(probe, "layout").split(" ", 1)
    return int(group), names.split(",")


def active_layout(probe):
    group, names = layout(probe)
    return names[group] if group < len(names) else "?"


def loud_between(samples, start, end, threshold=500.0):
    lo, hi = max(0, int(start * RATE)), min(len(samples), int(end * RATE))
    window = RATE // 20
    for i in range(lo, hi - window, window):
        chunk = samples[i:i + window]
        if math.sqrt(sum(s * s for s in chunk) / window) > threshold:
            return True
    return False


def chime_note(samples, start, end, first):
    """Between two times: the note the first sounding window leans to clearly (first=True), or
    392 Hz when it sounds for 300 ms on end, as only the finish chime's last note does."""
    lo, hi = max(0, int(start * RATE)), min(len(samples), int(end * RATE))
    windows = analyse(samples[lo:hi])
    if first:
        # A window that holds only the onset, a few milliseconds of the note at its end, is a
        # click: loud at every note alike, it leans to any of them by a hair.
        for w in windows:
            if w is not None:
                strongest, runner_up = sorted(w.values(), reverse=True)[:2]
                if strongest > 2 * runner_up:
                    return max(w, key=w.get)
        return None

    def low(w):
        return w is not None and w[392.0] > 0.1 * max(w.values())
    run = 6
    held = any(all(low(w) for w in windows[i:i + run]) for i in range(len(windows) - run))
    return 392.0 if held else None


def loud_times(samples, threshold=500.0):
    """The starts of the loud stretches, in seconds, for the log."""
    window, times, loud = RATE // 20, [], False
    for i in range(0, len(samples) - window, window):
        chunk = samples[i:i + window]
        now = math.sqrt(sum(s * s for s in chunk) / window) > threshold
        if now and not loud:
            times.append(round(i / RATE, 2))
        loud = now
    return times


def full_desktop(args, env):
    panels = [p for p in dock_windows() if viewable(p)]
    check(len(panels) >= 1, "a panel is on screen before the program starts")

    # Into a file: a pipe nobody reads would fill up and stall the recorder.
    recorded = os.path.join(env.get("VELMORA_X_SESSION_DIR", "/tmp"), "monitor.raw")
    recording = subprocess.Popen(
        ["parec", "--latency-msec=20", f"--device={env['VELMORA_TEST_SINK']}.monitor",
         "--format=s16le", f"--rate={RATE}", "--channels=1", "--raw", recorded],
        env=env)
    # Time zero of the recording: when the first samples arrived, less what they span.
    size = wait_until(lambda: os.path.exists(recorded) and os.path.getsize(recorded), 10) or 0
    recorded_from = time.monotonic() - size / 2 / RATE
    time.sleep(1.5)

    # A whole run, ended with the window's close command (Alt+F4 under openbox).
    program = Program(args.program, env)
    started_at = program.started - recorded_from
    # What the program does takes its time on a busy machine: the checks wait for it.
    check(eventually(lambda: all(not viewable(p) for p in panels)),
          "the panel is hidden while the program runs")
    def maximised():
        state = run("xprop", "-id", program.window, "_NET_WM_STATE", check_rc=False)
        return "MAXIMIZED_VERT" in state and "MAXIMIZED_HORZ" in state
    check(eventually(maximised), "the window opens maximised")
    sw, sh = screen_size()

    def frame_fits():
        r = frame_rect(program.window)
        return r is not None and r[0] >= 0 and r[1] >= 0 and r[0] + r[2] <= sw and \
            r[1] + r[3] <= sh
    check(eventually(frame_fits), f"the maximised window fits the {sw}x{sh} screen "
          f"(frame {frame_rect(program.window)})")
    check(run("xdotool", "getwindowname", program.window) == "Velmora", 'the title is "Velmora"')
    check(eventually(lambda: active_layout(args.probe) == "us"), "the layout is us at start")
    program.open_about_and_ok(check_centred=True)
    check(eventually(lambda: active_layout(args.probe) == "ru"), "the layout is ru after sign-in")
    program.enter_subject(bad_date=True)
    check(eventually(lambda: start_button_drawn(program.window), 5),
          "the corrected birth date lets the test begin")
    program.rate_all()
    parked = eventually(lambda: run(args.probe, "pointer") == "0 0", step=0.02)
    finished_at = time.monotonic() - recorded_from
    check(parked, "the pointer is parked at (0, 0) after the finish")
    check(all(not viewable(p) for p in panels), "the panel stays hidden at the finish")
    border_keeps_size(program, maximised)
    time.sleep(2.5)  # let the finish sound play out
    xdotool("windowactivate", "--sync", program.window)
    key("alt+F4")
    check(program.wait_exit() == 0, "Alt+F4 ends the program cleanly")
    check(wait_until(lambda: all(viewable(p) for p in panels), 5), "the panel is back after Alt+F4")

    recording.terminate()
    recording.wait(10)
    samples = array.array("h")
    with open(recorded, "rb") as f:
        data = f.read()
    samples.frombytes(data[: len(data) // 2 * 2])
    print(f"recorded {len(samples) / RATE:.1f} s; started at {started_at:.1f} s, "
          f"finished at {finished_at:.1f} s; loud at {loud_times(samples)}", flush=True)
    # The start chime is looked for from the recording's first sample: nothing else plays on
    # the sink before it, and on a loaded machine the recorder can lose samples, which brings
    # what follows earlier in the recording than the clock says.
    check(loud_between(samples, 0, started_at + 3.0),
          "the start sound reached the sound server")
    check(loud_between(samples, finished_at - 1.0, finished_at + 3.0),
          "the finish sound reached the sound server")
    heard = [round(max(w, key=w.get)) for w in analyse(samples[:int((started_at + 3.0) * RATE)])
             if w is not None]
    check(chime_note(samples, 0, started_at + 3.0, first=True) == 523.25,
          f"the start chime plays from its first note (523 Hz) at the start (the notes of its "
          f"first 50 ms windows: {heard[:8]})")
    check(chime_note(samples, finished_at - 1.0, finished_at + 3.5, first=False) == 392.0,
          "the finish chime plays to its last note (392 Hz) at the finish")

    # The other ways of ending it.
    def by_esc(p):
        p.open_about_and_ok()
        key("Escape")

    def by_exit_button(p):
        p.open_about_and_ok()
        click(p.window, *p.at("BtnExit"))

    def by_sigterm(p):
        p.process.send_signal(signal.SIGTERM)

    for name, end in [("Esc", by_esc), ("the Exit button", by_exit_button),
                      ("SIGTERM", by_sigterm)]:
        program = Program(args.program, env)
        check(eventually(lambda: all(not viewable(p) for p in panels)),
              f"the panel is hidden ({name} run)")
        end(program)
        check(program.wait_exit() == 0, f"{name} ends the program cleanly")
        check(wait_until(lambda: all(viewable(p) for p in panels), 5),
              f"the panel is back after {name}")


def border_keeps_size(program, maximised):
    """Restored from the window menu, the window has its designed size (as far as the screen
    has room); neither a resize request nor a drag of its border changes it; maximising it
    again from the window menu works."""
    sw, sh = screen_size()
    xdotool("windowactivate", "--sync", program.window)
    check(program.open_menu(500, 600), "the window menu opens on the finish screen")
    key("Down", "Return")  # "Восстановить", the first entry enabled while maximised
    check(eventually(lambda: not maximised()), "the window menu restores the window")
    extents = frame_extents(program.window) or (0, 0, 0, 0)
    designed = (min(1024, sw - extents[0] - extents[1]), min(765, sh - extents[2] - extents[3]))

    def size():
        g = client_geometry(program.window)
        return (g[2], g[3]) if g else None
    check(eventually(lambda: size() == designed),
          f"restored, the window has its designed size {designed} (has {size()})")
    actions = run("xprop", "-id", program.window, "_NET_WM_ALLOWED_ACTIONS", check_rc=False)
    check("_NET_WM_ACTION_MAXIMIZE_VERT" in actions and "_NET_WM_ACTION_MAXIMIZE_HORZ" in actions,
          "the restored window can be maximised")

    xdotool("windowsize", program.window, 700, 500)
    check(not eventually(lambda: size() != designed, 2),
          f"a resize request leaves the restored size (has {size()})")
    r = frame_rect(program.window)
    if r is not None:
        # The bottom-right corner of the frame, where the border's grip is.
        corner_x, corner_y = r[0] + r[2] - 2, r[1] + r[3] - 2
        xdotool("mousemove", corner_x, corner_y)
        xdotool("mousedown", 1)
        xdotool("mousemove", "--sync", corner_x - 200, corner_y - 150)
        xdotool("mouseup", 1)
        check(not eventually(lambda: size() != designed, 2),
              f"dragging the border leaves the restored size (has {size()})")
    xdotool("windowactivate", "--sync", program.window)
    check(program.open_menu(500, 600), "the window menu opens on the restored window")
    key("Down", "Down", "Return")  # "Развернуть", after "Свернуть"
    check(eventually(maximised), "the window menu maximises the window again")


def whole_run_then_close(args, env, condition):
    """Starts the program, completes a run, closes it with Alt+F4 and checks the exit."""
    program = Program(args.program, env)
    # That nothing holds the window up for good, not how fast it comes (the benchmarks measure
    # the start): beside a CPU hog on two cores it took over 5 s.
    check(time.monotonic() - program.started < 30, f"the window comes up {condition}")
    program.open_about_and_ok()
    program.enter_subject()
    program.rate_all()
    # (Generous: the clicks are sent without waiting for the program, which on a loaded
    # two-core machine can be many seconds behind them.)
    check(eventually(lambda: run(args.probe, "pointer") == "0 0", 60),
          f"a whole run completes {condition} (the pointer parked at 0 0: "
          f"{run(args.probe, 'pointer')})")
    xdotool("windowactivate", "--sync", program.window)
    closed_at = time.monotonic()
    key("alt+F4")
    check(program.wait_exit(10) == 0, f"the program exits cleanly {condition}")
    check(time.monotonic() - closed_at < 5, f"closing takes a few seconds at most {condition}")


def bare_desktop(args, env):
    env = dict(env)
    env["PULSE_SERVER"] = "unix:/nonexistent/velmora-no-sound"
    # A home the program cannot write to, and no settings in it.
    env["HOME"] = "/nonexistent/velmora-home"
    env.pop("XDG_CONFIG_HOME", None)
    whole_run_then_close(args, env, "without panel, sound server or writable home")


def silent_sound_server(path):
    """A socket that takes connections and never answers, like a sound server that hangs."""
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(8)
    held = []

    def accept():
        while True:
            try:
                held.append(server.accept()[0])
            except OSError:
                return
    threading.Thread(target=accept, daemon=True).start()
    return server


def hung_sound_server(args, env):
    path = os.path.join(env.get("VELMORA_X_SESSION_DIR", "/tmp"), "silent-pulse")
    server = silent_sound_server(path)
    whole_run_then_close(args, dict(env, PULSE_SERVER=f"unix:{path}"),
                         "while the sound server hangs")
    server.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--bare", action="store_true")
    parser.add_argument("--whole-run", action="store_true",
                        help="only a whole run, by clicks where the controls are drawn")
    args = parser.parse_args()
    PROBE[0] = args.probe
    # Settings of the session's own, so that credentials set on this machine play no part.
    session_dir = os.environ.get("VELMORA_X_SESSION_DIR", "/tmp")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=os.path.join(session_dir, "config"),
               XDG_CONFIG_DIRS=os.path.join(session_dir, "xdg"),
               VELMORA_TEST_STATION_DIR=os.path.join(session_dir, "xdg"))
    if args.whole_run:
        sw, sh = screen_size()
        whole_run_then_close(args, env, f"on a {sw}x{sh} screen")
    elif args.bare:
        bare_desktop(args, env)
        hung_sound_server(args, env)
    else:
        full_desktop(args, env)
    total = sum(1 for _ in failures)
    print(f"e2e: {'FAILED' if total else 'passed'} ({total} failed checks)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
