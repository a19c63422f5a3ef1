#!/usr/bin/env python3
"""The fault table: each way the program can end or be disturbed, tried for real on a desktop of
its own (Xvfb, openbox, a tint2 panel, PulseAudio where it matters), one row per fault.

Every row asserts from outside only: the panel's map state, the XKB group, the exit status and
the time the program took to exit; the settings rows also look at the sign-in screen (whether
the subject's sex and birth-date group came up, and the layout that passing sign-in selects).
Rows run in parallel, each in its own x-session.sh; the table is printed with its figures.

  e2e_faults.py --session x-session.sh --program velmora --probe x11_probe --tool velmora-credentials
"""
import argparse
import array
import concurrent.futures
import json
import math
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import design_geometry  # noqa: E402

OPERATOR_UID = 65534  # nobody: an operator account for the rows that need one other than root
# The sign-in screen's user-name group, and the subject's sex and birth-date group, which only
# passing sign-in shows: where the window draws them.
USER_GROUP = "GroupBoxUser"
SEX_GROUP = "gbSex"
RATE = 22050  # the sound rows record at the clips' own rate
EXIT_LIMIT_S = 5.0  # time to exit that a row accepts
# Time for the window to come up with the sound server hung: generous, since on a loaded two-core
# machine it took 5 to 7 s (2.3 to 2.6 s beside the hog on an idle machine); a window held up by
# the server for good still fails.
WINDOW_LIMIT_S = 15.0


SAVER_DELAY_S = 2


def run(*args, env=None, check_rc=False, timeout=30):
    result = subprocess.run(args, capture_output=True, text=True, timeout=timeout, env=env)
    if check_rc and result.returncode != 0:
        raise RuntimeError(f"{args}: {result.stderr.strip()}")
    return result.stdout.strip()


def wait_until(predicate, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while True:
        value = predicate()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


def holds_for(predicate, seconds, step=0.05):
    """True when the predicate stays true for the whole period."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not predicate():
            return False
        time.sleep(step)
    return True


def process_gone(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except (FileNotFoundError, ProcessLookupError):
        # (A process in the middle of exiting: its stat file opens, and reading it gives ESRCH.)
        return True


class Desktop:
    """One X display as seen from outside, through the probe and the X utilities."""

    def __init__(self, probe, display):
        self.probe = probe
        self.env = dict(os.environ, DISPLAY=display)
        self.display = display

    def docks(self):
        lines = run(self.probe, "docks", env=self.env).splitlines()
        return dict(line.split() for line in lines if " " in line)

    def panels(self):
        """The dock windows on screen now: the panel."""
        return {w for w, state in self.docks().items() if state == "viewable"}

    def panel_hidden(self, panels):
        docks = self.docks()
        return all(docks.get(w) != "viewable" for w in panels)

    def panel_shown(self, panels):
        docks = self.docks()
        return all(docks.get(w) == "viewable" for w in panels)

    def panel_state(self, panels):
        docks = self.docks()
        return f"{sum(docks.get(w) == 'viewable' for w in panels)}/{len(panels)} shown"

    def saver(self, delay=None):
        """The X server's screen saver state (on, off), after setting its delay if given."""
        args = [] if delay is None else [str(delay)]
        return run(self.probe, "saver", *args, env=self.env).partition(" ")[0]

    def layout(self):
        group, _, names = run(self.probe, "layout", env=self.env).partition(" ")
        return int(group or -1), names.split(",")

    def active_layout(self):
        group, names = self.layout()
        return names[group] if 0 <= group < len(names) else "?"

    def client_size(self, window):
        size = {}
        for line in run("xwininfo", "-id", window, env=self.env).splitlines():
            key, _, value = line.strip().partition(":")
            size[key] = value.strip()
        return int(size["Width"]), int(size["Height"])

    def centre(self, window, control):
        """Where the window draws a control's centre now (client coordinates)."""
        return design_geometry.centre(control, *self.client_size(window))

    def colours(self, window, control):
        """How many colours the control's area shows, where the window draws it now."""
        try:
            area = design_geometry.rect(control, *self.client_size(window))
        except (KeyError, ValueError):
            return 0
        out = run(self.probe, "colours", window, *map(str, area), env=self.env)
        return int(out or 0)

    def xdotool(self, *args):
        return run("xdotool", *map(str, args), env=self.env)

    def find_window(self, name, pid=None, seconds=20):
        args = ["search", "--onlyvisible", "--name", f"^{name}$"]
        if pid is not None:
            args[1:1] = ["--pid", str(pid)]
        return wait_until(lambda: (self.xdotool(*args).split() or [None])[0], seconds)

    def wm_ready(self):
        return "window id" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env)

    def managed(self, window):
        listed = run("xprop", "-root", "_NET_CLIENT_LIST", env=self.env)
        return int(window) in [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", listed)]


def no_core_dumps():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


class Program:
    def __init__(self, row, args=(), env=None, as_operator=False, wrap=(), limit_kib=0):
        command = [row.args.program, *args]
        if as_operator and os.geteuid() == 0:
            command = ["setpriv", f"--reuid={OPERATOR_UID}", f"--regid={OPERATOR_UID}",
                       "--clear-groups", "--", *command]
        command = [*wrap, *command]
        self.log = open(os.path.join(row.work, "program.log"), "wb")
        def limits():
            no_core_dumps()
            if limit_kib:  # what ulimit -v does
                resource.setrlimit(resource.RLIMIT_AS, (limit_kib * 1024, limit_kib * 1024))
        self.process = subprocess.Popen(command, env=env or row.program_env(), cwd=row.work,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        preexec_fn=limits)
        self.desktop = row.desktop
        self.window = self.desktop.find_window("Velmora", self.process.pid)
        if self.window is None:
            self.kill()
            raise RuntimeError("the main window did not appear")

    def end_with(self, sig, seconds=EXIT_LIMIT_S * 2):
        """Sends a signal; returns the exit status (None: still running) and the time taken."""
        started = time.monotonic()
        self.process.send_signal(sig)
        return self.wait(started, seconds)

    def wait(self, started, seconds):
        try:
            status = self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            status = None
        return status, time.monotonic() - started

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()

    def visible_windows(self):
        return len(self.desktop.xdotool("search", "--onlyvisible", "--pid",
                                        self.process.pid).split())

    def open_about_and_ok(self):
        d = self.desktop
        before = self.visible_windows()
        d.xdotool("mousemove", "--window", self.window, 500, 40)
        d.xdotool("click", 3)  # the window menu, on the background
        if not wait_until(lambda: self.visible_windows() > before, 10):
            raise RuntimeError("the window menu did not open")
        d.xdotool("key", "--delay", 30, "Up", "Return")  # its last entry: the About box
        about = d.find_window("About", seconds=10)
        if about is None:
            raise RuntimeError("the About box did not open")
        d.xdotool("windowactivate", "--sync", about)
        d.xdotool("key", "Return")  # OK, the default button

    def sign_in_as(self, user, password):
        """Types a user name and a password into the sign-in fields and presses Enter."""
        d = self.desktop
        for field, text in (("EditUser", user), ("EditPassword", password)):
            d.xdotool("mousemove", "--window", self.window, *d.centre(self.window, field),
                      "click", 1)
            d.xdotool("key", "--delay", 20, "End", "shift+Home", "BackSpace")
            d.xdotool("type", "--delay", 20, text)
        self.typed_password = bool(password)
        # Enter once the password is in the field as typed, so that its stars going stand for
        # the program's refusal.
        if self.typed_password and not wait_until(self.password_stars_shown, 10):
            raise RuntimeError("the typed password did not show in its field")
        d.xdotool("key", "Return")

    def password_stars_shown(self):
        """Whether the password field shows typed characters: its left part, past where the
        cursor of an empty field blinks, holds more than the field's own colour."""
        d = self.desktop
        x, y, w, h = design_geometry.rect("EditPassword", *d.client_size(self.window))
        area = (x + w // 8, y + h // 4, w // 3, h // 2)
        return int(run(d.probe, "colours", self.window, *map(str, area), env=d.env) or 0) > 1

    def at(self, control):
        """Where the window draws a control now, in client coordinates."""
        size = {}
        for line in run("xwininfo", "-id", self.window, env=self.desktop.env).splitlines():
            key, _, value = line.strip().partition(":")
            size[key] = value.strip()
        return design_geometry.centre(control, int(size["Width"]), int(size["Height"]))

    def run_to_finish(self):
        """From the sign-in fields through the subject's details and all 75 pairs; True once
        the pointer is parked, the finish's last visible cue."""
        d = self.desktop

        def click(point):
            d.xdotool("mousemove", "--window", self.window, *point)
            d.xdotool("click", 1)
        d.xdotool("key", "--delay", 30, "1", "7", "Tab", "4", "2", "Return")

        def start_drawn():
            # Its middle covers the subject-entry screen's empty grey once the test is in front.
            x, y, w, h = design_geometry.rect("bbStart", *d.client_size(self.window))
            area = (x + w // 4, y + h // 4, w // 2, h // 2)
            return int(run(d.probe, "colours", self.window, *map(str, area), env=d.env) or 0) > 1
        if not wait_until(start_drawn, 10):
            return False
        click(self.at("bbStart"))
        scale = [self.at(f"ScaleButton{n + 1}") for n in range(5)]
        carry_on = self.at("bbFinish")
        for item in range(1, 76):
            click(scale[item % 5])
            click(carry_on)
        return wait_until(lambda: run(d.probe, "pointer", env=d.env) == "0 0", 10)

    def sign_in_outcome(self):
        """After About -> OK: "refused" or "passed" once the sign-in screen is drawn and has
        settled, or "not drawn" when the window never showed the fields (stuck)."""
        d = self.desktop
        if not wait_until(lambda: d.colours(self.window, USER_GROUP) > 1, 10):
            return "not drawn"

        def shown():
            return d.colours(self.window, SEX_GROUP) > 1

        def russian():
            return d.active_layout() == "ru"
        if getattr(self, "typed_password", False):
            # The verdict on a typed password comes after its hash, which takes a fraction of
            # a second on an idle core and seconds on a loaded one: a refusal empties the field.
            self.typed_password = False
            wait_until(lambda: shown() or russian() or not self.password_stars_shown(), 30)
        # Passing is drawn in the same frame as the fields; give a late frame its chance.
        if not wait_until(lambda: shown() or russian(), 1.0):
            return "refused"
        # Both signs of passing, once the layout switch has settled.
        wait_until(lambda: shown() and russian(), 2.0)
        return "passed"


class Row:
    """What one row's body works with, inside its own desktop."""

    def __init__(self, args):
        self.args = args
        self.desktop = Desktop(args.probe, os.environ["DISPLAY"])
        self.work = tempfile.mkdtemp(prefix="velmora-fault.")
        os.chmod(self.work, 0o755)  # an operator account must reach its settings below
        self.failures = []
        self.figures = {}
        self.cleanups = []

    def check(self, condition, what):
        if not condition:
            self.failures.append(what)
        return condition

    def program_env(self, **extra):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb",
                   XDG_CONFIG_HOME=os.path.join(self.work, "config"),
                   XDG_CONFIG_DIRS=os.path.join(self.work, "xdg"),
                   VELMORA_TEST_STATION_DIR=os.path.join(self.work, "xdg"))
        env.setdefault("PULSE_SERVER", "unix:/nonexistent/velmora-no-sound")
        env.update(extra)
        return env

    def note_panels(self, desktop=None):
        d = desktop or self.desktop
        panels = wait_until(d.panels, 10)
        # Docks that are not on screen now (the window manager's own) are no part of the panel.
        idle = set(d.docks()) - panels
        if not self.check(panels, "a panel is on screen before the program starts"):
            raise RuntimeError("no panel")
        return panels, idle

    def start(self, **kwargs):
        d = self.desktop
        self.panels, self.idle_docks = self.note_panels()
        d.saver(SAVER_DELAY_S)  # held off by the program while it runs, by no one after it
        self.saver_delay_set = True
        program = Program(self, **kwargs)
        self.cleanups.append(program.kill)
        self.check(wait_until(lambda: d.panel_hidden(self.panels), 15),
                   "the panel is hidden while the program runs")
        self.figures["panel"] = d.panel_state(self.panels)
        self.check(wait_until(lambda: d.active_layout() == "us", 10), "the layout is us at start")
        return program

    def expect_exit(self, status, seconds, clean=True):
        self.figures["status"] = "running" if status is None else status
        self.figures["exit_s"] = round(seconds, 2)
        if status is None:
            self.failures.append(f"still running {seconds:.1f} s after the end was asked for")
        elif clean:
            self.check(status == 0, f"exit status {status}, wanted 0")
        else:
            self.check(status != 0, "exit status 0 for an end that is no clean close")
        self.check(seconds < EXIT_LIMIT_S, f"took {seconds:.2f} s to exit")

    def expect_panel_back(self):
        d = self.desktop
        back = wait_until(lambda: d.panel_shown(self.panels), 5)
        self.figures["panel"] = self.figures.get("panel", "?") + " -> " + d.panel_state(
            self.panels)
        self.check(back, "the panel is shown again after the program ended")
        if getattr(self, "saver_delay_set", False):
            self.check(wait_until(lambda: d.saver() == "on", SAVER_DELAY_S + 4),
                       "the X server's screen saver comes on again after the program ended")
            d.saver(0)

    def close_cleanly(self, program):
        self.expect_exit(*program.end_with(signal.SIGTERM))
        self.expect_panel_back()

    def finish(self):
        for cleanup in reversed(self.cleanups):
            try:
                cleanup()
            except Exception as error:  # a cleanup must not hide the row's own outcome
                self.failures.append(f"cleanup: {error}")
        try:
            self.figures.setdefault("layout", ",".join(self.desktop.layout()[1]) + " @" +
                                    self.desktop.active_layout())
        except Exception:
            pass


# ---- the rows ------------------------------------------------------------------------------

def signal_row(sig, clean):
    def body(row):
        program = row.start()
        row.figures["layout"] = row.desktop.active_layout()
        row.expect_exit(*program.end_with(sig), clean=clean)
        row.expect_panel_back()
    return body


def x_server_killed(row):
    sound = int(os.environ["VELMORA_SOUND_PID"])
    # The sound server stays up but answers nothing: the audio thread hangs in it.
    os.kill(sound, signal.SIGSTOP)
    row.cleanups.append(lambda: os.kill(sound, signal.SIGCONT))
    program = row.start(env=row.program_env(PULSE_SERVER=os.environ["PULSE_SERVER"]))
    time.sleep(0.5)  # the start sound has been asked for and is stuck by now
    started = time.monotonic()
    os.kill(int(os.environ["VELMORA_XVFB_PID"]), signal.SIGTERM)
    row.expect_exit(*program.wait(started, EXIT_LIMIT_S * 2), clean=False)
    row.figures["panel"] += " -> (no server)"
    row.figures["layout"] = "(no server)"


def window_manager_restarted(row):
    d = row.desktop
    program = row.start()
    wm = int(os.environ["VELMORA_WM_PID"])
    os.kill(wm, signal.SIGKILL)
    row.check(wait_until(lambda: process_gone(wm), 5), "the window manager went away")
    openbox = subprocess.Popen(["openbox", "--sm-disable"], env=d.env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    row.cleanups.append(lambda: (openbox.terminate(), openbox.wait(10)))
    row.check(wait_until(lambda: d.wm_ready() and d.managed(program.window), 10),
              "the new window manager manages the program's window")
    row.check(program.process.poll() is None, "the program outlives its window manager")
    row.check(holds_for(lambda: d.panel_hidden(row.panels), 1.0),
              "the panel stays hidden under the new manager")
    row.close_cleanly(program)


def panel_restarted(row):
    d = row.desktop
    program = row.start()
    old = row.panels
    panel = int(os.environ["VELMORA_PANEL_PID"])
    os.kill(panel, signal.SIGTERM)

    def panel_docks():
        return set(d.docks()) - row.idle_docks
    row.check(wait_until(lambda: process_gone(panel) and not panel_docks(), 5),
              "the old panel went away")
    tint2 = subprocess.Popen(
        ["tint2"], env=dict(d.env, XDG_CONFIG_HOME=os.path.join(
            os.environ["VELMORA_X_SESSION_DIR"], "config")),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    row.cleanups.append(lambda: (tint2.terminate(), tint2.wait(10)))
    row.panels = wait_until(panel_docks, 10, step=0.01)
    seen = time.monotonic()
    row.check(row.panels, "the new panel came up")
    row.check(wait_until(lambda: d.panel_hidden(row.panels), 15, step=0.01),
              "the new panel is hidden too")
    row.figures["new dock"] = "{} id, hidden {:.2f} s after it was seen".format(
        "same" if row.panels == old else "new", time.monotonic() - seen)
    time.sleep(1.0)
    row.check(d.panel_hidden(row.panels), "the new panel stays hidden")
    row.close_cleanly(program)


def probe_panel(row):
    """A dock window of the probe's own, standing in for a panel where no window manager runs
    (the panel's own start waits long for one); returns the process and the window's id."""
    process = subprocess.Popen([row.args.probe, "dock"], env=row.desktop.env,
                               stdout=subprocess.PIPE, text=True)
    row.cleanups.append(lambda: process.poll() is None and (process.kill(), process.wait()))
    return process, process.stdout.readline().strip()


def panel_restarted_without_manager(row):
    d = row.desktop
    first, _ = probe_panel(row)
    program = row.start()
    first.kill()
    first.wait()
    row.check(wait_until(lambda: not d.docks(), 5), "the old panel went away")
    _, window = probe_panel(row)
    old, row.panels = row.panels, {window}
    row.figures["new dock"] = "same id" if row.panels == old else "new id"
    row.check(wait_until(lambda: d.panel_hidden(row.panels), 15, step=0.01),
              "the new panel is hidden too")
    row.check(holds_for(lambda: d.panel_hidden(row.panels), 1.0), "the new panel stays hidden")
    row.close_cleanly(program)


def alt_f4_reaching_the_window(row):
    """Alt+F4 that no window manager takes, as in the moment one lets go of its keys to grab
    them anew after the program's keymap change: the key reaches the window, which closes."""
    d = row.desktop
    probe_panel(row)
    program = row.start()
    if not wait_until(lambda: "ru" in d.layout()[1], 5):
        raise RuntimeError("the program did not add its layouts")
    # Without a window manager the keyboard follows the pointer.
    d.xdotool("mousemove", "--window", program.window, 500, 40)
    started = time.monotonic()
    d.xdotool("key", "alt+F4")
    row.expect_exit(*program.wait(started, EXIT_LIMIT_S * 2))
    row.expect_panel_back()


def maximised_when_placed_late(delay_ms):
    """A window manager that maps the window at its restored size first, dropping the maximised
    state it asked for, as a compositor slow under load does: the window still comes up
    maximised over the whole screen. Slow: the manager takes its time over the map request, so
    that the program reads its own maximised state back before the manager drops it."""
    return lambda row: placed_late(row, delay_ms)


def placed_late(row, delay_ms):
    d = row.desktop
    probe_panel(row)
    wm = subprocess.Popen([row.args.probe, "late-wm", *([str(delay_ms)] if delay_ms else [])],
                          env=d.env, stdout=subprocess.PIPE, text=True)
    row.cleanups.append(lambda: wm.poll() is None and (wm.kill(), wm.wait()))
    if wm.stdout.readline().strip() != "ready":
        raise RuntimeError("the stand-in window manager did not start")
    program = row.start()
    sw, sh = (int(v) for v in run("xdotool", "getdisplaygeometry", env=d.env).split())

    def maximised():
        state = run("xprop", "-id", program.window, "_NET_WM_STATE", env=d.env)
        return "MAXIMIZED_VERT" in state and "MAXIMIZED_HORZ" in state and \
            d.client_size(program.window) == (sw, sh)
    row.check(wait_until(maximised, 10), "the window is maximised over the whole screen "
              f"(has {d.client_size(program.window)})")
    row.figures["window"] = "x".join(map(str, d.client_size(program.window)))
    row.close_cleanly(program)


def panel_mapped_again(row):
    """The hidden panel mapped again from outside, as a panel that shows itself again would."""
    d = row.desktop
    program = row.start()
    for w in row.panels:
        d.xdotool("windowmap", w)
    # It may be hidden again before a poll sees it shown; it must end up hidden and stay so.
    seen = wait_until(lambda: not d.panel_hidden(row.panels), 2, step=0.005)
    row.figures["mapped again"] = "seen shown" if seen else "not seen shown"
    row.check(wait_until(lambda: d.panel_hidden(row.panels), 5, step=0.01),
              "the panel mapped again is hidden again")
    row.check(holds_for(lambda: d.panel_hidden(row.panels), 1.0), "and it stays hidden")
    row.close_cleanly(program)


def close_shows_panels_first(how):
    """A normal close shows the panels itself, before its window goes: without a window
    manager every map is the server's at once, so the order of the events tells it from the
    save-set mapping them when the connection closes."""
    def body(row):
        d = row.desktop
        probe_panel(row)
        program = row.start()
        watch = subprocess.Popen([row.args.probe, "order", program.window, *row.panels],
                                 env=d.env, stdout=subprocess.PIPE, text=True)
        row.cleanups.append(lambda: watch.poll() is None and (watch.kill(), watch.wait()))
        row.check(watch.stdout.readline().strip() == "watching", "the probe watches")
        started = time.monotonic()
        if how == "Esc":
            d.xdotool("windowfocus", "--sync", program.window)
            d.xdotool("key", "Escape")  # the Exit action on the empty sign-in screen
        else:
            program.process.send_signal(how)
        row.expect_exit(*program.wait(started, EXIT_LIMIT_S * 2))
        events = [line.split() for line in watch.communicate(timeout=15)[0].splitlines()]
        row.figures["events"] = " ".join(f"{what} {'window' if int(w, 16) == int(program.window) else 'panel'}"
                                         for what, w in events)
        gone = next((i for i, (what, w) in enumerate(events)
                     if int(w, 16) == int(program.window) and what != "map"), len(events))
        shown = {int(w, 16) for what, w in events[:gone] if what == "map"}
        row.check(shown == {int(p, 16) for p in row.panels},
                  "the panels are mapped before the program's window goes")
        row.expect_panel_back()
    return body


def bus_processes(display, mark):
    """Session bus daemons and their launchers started for this display from an environment
    carrying the mark: a bus the program autolaunched inherits its environment, one that
    something else on the desktop started does not."""
    found = set()
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/comm") as f:
                name = f.read().strip()
            if name not in ("dbus-daemon", "dbus-launch"):
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                environ = f.read().split(b"\0")
                if f"DISPLAY={display}".encode() in environ and mark.encode() in environ:
                    found.add(int(entry))
        except (OSError, ValueError):
            continue
    return found


def no_session_bus(row):
    """No session bus anywhere: the window's first showing must not autolaunch one, for
    nothing would end it."""
    if not shutil.which("dbus-launch"):
        row.figures["skipped"] = "dbus-launch is not installed: nothing could be autolaunched"
        return
    d = row.desktop
    runtime = os.path.join(row.work, "run")
    os.makedirs(runtime, mode=0o700)
    mark = f"VELMORA_ROW={os.getpid()}-{time.monotonic_ns()}"
    env = row.program_env(XDG_RUNTIME_DIR=runtime, VELMORA_ROW=mark.split("=", 1)[1])
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    before = bus_processes(d.display, mark)
    program = row.start(env=env)
    time.sleep(1.0)  # shown, and the accessibility bridge has looked for its bus
    row.close_cleanly(program)
    time.sleep(0.5)
    started = bus_processes(d.display, mark) - before
    for pid in started:  # not left behind by a failing row either
        try:
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass
    row.figures["bus processes left"] = len(started)
    row.check(not started, f"{len(started)} session bus processes outlive the program")


def bus_connection_of(address, pid):
    """Whether a process has a connection on a bus (asked of the bus itself)."""
    def ask(method, *args):
        return run("dbus-send", f"--bus={address}", "--print-reply", "--dest=org.freedesktop.DBus",
                   "/org/freedesktop/DBus", f"org.freedesktop.DBus.{method}", *args)
    for name in re.findall(r'string "(:[0-9.]+)"', ask("ListNames")):
        if re.search(rf"uint32 {pid}\b", ask("GetConnectionUnixProcessID", f"string:{name}")):
            return True
    return False


def session_bus_kept(where):
    """A session bus that is there, given in the environment or at its well-known place in
    the runtime folder: the program (its accessibility bridge) still connects to it."""
    def body(row):
        d = row.desktop
        runtime = os.path.join(row.work, "run")
        os.makedirs(runtime, mode=0o700)
        daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1",
             f"--address=unix:path={runtime}/bus"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        row.cleanups.append(lambda: (daemon.terminate(), daemon.wait(10)))
        address = daemon.stdout.readline().strip()
        env = row.program_env(XDG_RUNTIME_DIR=runtime)
        if where == "environment":
            env["DBUS_SESSION_BUS_ADDRESS"] = address
        else:
            env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        program = row.start(env=env)
        row.check(wait_until(lambda: bus_connection_of(address, program.process.pid), 10,
                             step=0.2),
                  f"the program connects to the session bus given by its {where}")
        row.close_cleanly(program)
    return body


def operator_account(row):
    """HOME and XDG_RUNTIME_DIR of the operator account the settings rows run as."""
    extra = {}
    for name, key in (("home", "HOME"), ("run", "XDG_RUNTIME_DIR")):
        path = os.path.join(row.work, name)
        os.makedirs(path, mode=0o700)
        if os.geteuid() == 0:
            os.chown(path, OPERATOR_UID, OPERATOR_UID)
        extra[key] = path
    return extra


def settings_row(prepare, expect="refused", root_only=False):
    """A row whose setting is laid out by prepare(row, user_file, station_dir) -> extra env."""
    def body(row):
        if root_only and os.geteuid() != 0:
            row.figures["skipped"] = "needs root to play an operator account"
            return
        user_file = os.path.join(row.work, "config", "Velmora", "velmora.conf")
        os.makedirs(os.path.dirname(user_file))
        station = os.path.join(row.work, "xdg")
        os.makedirs(station)
        extra = prepare(row, user_file, station) or {}
        program = row.start(env=row.program_env(**operator_account(row), **extra),
                            as_operator=True)
        program.open_about_and_ok()
        outcome = program.sign_in_outcome()
        row.figures["sign-in"] = outcome
        row.figures["layout"] = row.desktop.active_layout()
        row.check(outcome == expect, f"sign-in {outcome}, wanted {expect}")
        row.close_cleanly(program)
    return body


def only_station_operator(prepare, root_only=False, system_folder=False):
    """A row where a valid station file and a different valid user file are both there: the
    station's operator signs in, the user file's does not. prepare(row, user_file, station)
    lays out more and returns extra environment; with system_folder the station file is in
    the built-in folder itself (a private mount over it, so the machine's is not touched)."""
    def body(row):
        if root_only and os.geteuid() != 0:
            row.figures["skipped"] = "needs root"
            return
        user_file = os.path.join(row.work, "config", "Velmora", "velmora.conf")
        os.makedirs(os.path.dirname(user_file))
        write(user_file, re.sub(r"UserName=.*", 'UserName="intruder"', valid_setting(row)))
        station = os.path.join(row.work, "xdg")
        os.makedirs(os.path.join(station, "Velmora"))
        write(os.path.join(station, "Velmora", "velmora.conf"), valid_setting(row))
        extra = prepare(row, user_file, station) or {}
        env = row.program_env(**operator_account(row), **extra)
        wrap = ()
        if system_folder:
            del env["VELMORA_TEST_STATION_DIR"]
            wrap = ("unshare", "--mount", "--propagation", "private", "--", "sh", "-c",
                    'mount --bind "$0" /etc/xdg && exec "$@"', station)
        program = row.start(env=env, as_operator=True, wrap=wrap)
        program.open_about_and_ok()
        outcomes = [program.sign_in_outcome()]
        program.sign_in_as("intruder", "s3cret")
        outcomes.append(program.sign_in_outcome())
        program.sign_in_as("operator", "s3cret")
        outcomes.append(program.sign_in_outcome())
        row.figures["sign-in"] = "/".join(outcomes)
        row.check(outcomes == ["refused", "refused", "passed"],
                  f"empty, user file's, station's operator: {outcomes}, "
                  "wanted refused, refused, passed")
        row.close_cleanly(program)
    return body


def sanitized(program):
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


def hash_memory_refused(row):
    """Under a memory limit the hash's memory cannot be had: the right password is refused at
    the window without a word, as any refusal, and the program says why on its error output."""
    if sanitized(row.args.program):
        row.figures["skipped"] = "the sanitizers do not run in a limited address space"
        return
    station = os.path.join(row.work, "xdg", "Velmora")
    os.makedirs(station)
    write(os.path.join(station, "velmora.conf"), valid_setting(row))
    program = row.start(limit_kib=380000)
    program.open_about_and_ok()
    program.sign_in_outcome()
    program.sign_in_as("operator", "s3cret")
    outcome = program.sign_in_outcome()
    row.figures["sign-in"] = outcome
    row.check(outcome == "refused", f"sign-in {outcome} without the hash's memory")
    row.close_cleanly(program)
    with open(os.path.join(row.work, "program.log"), errors="replace") as f:
        said = f.read()
    row.check("the password could not be checked: its hash needs 64 MiB of memory" in said,
              "the program says on its error output why the password was refused")


def xdg_dirs_elsewhere(row, user_file, station):
    return {"XDG_CONFIG_DIRS": "/nonexistent/xdg"}


def valid_setting(row):
    with open(row.args.valid_setting) as f:
        return f.read()


def write(path, data, mode=0o644):
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())
    os.chmod(path, mode)


def nothing(row, user_file, station):
    pass


def empty_file(row, user_file, station):
    write(user_file, b"")


def header_only(row, user_file, station):
    write(user_file, "[OperatorCredentials]\n")


def random_bytes(row, user_file, station):
    write(user_file, random.Random(7).randbytes(700))


def dangling_symlink(row, user_file, station):
    os.symlink("/nonexistent/velmora.conf", user_file)


def misspelt_section(row, user_file, station):
    write(user_file, valid_setting(row).replace("[OperatorCredentials]", "[OperatorCredentails]"))


def folder_not_entered(row, user_file, station):
    write(user_file, valid_setting(row))
    os.chmod(os.path.dirname(user_file), 0o644)  # listed, not entered
    row.cleanups.append(lambda: os.chmod(os.path.dirname(user_file), 0o755))


def station_folder_private(row, user_file, station):
    # What `set --system` under root's umask 077 used to leave: root's alone.
    folder = os.path.join(station, "Velmora")
    os.makedirs(folder, mode=0o700)
    os.chmod(folder, 0o700)
    write(os.path.join(folder, "velmora.conf"), valid_setting(row))


def station_in_later_dir(row, user_file, station):
    first, later = os.path.join(row.work, "xdg-first"), os.path.join(row.work, "xdg-later")
    os.makedirs(os.path.join(later, "Velmora"))
    os.makedirs(first)
    write(os.path.join(later, "Velmora", "velmora.conf"), valid_setting(row))
    return {"XDG_CONFIG_DIRS": f"{first}:{later}"}


def high_cost_hash(row, user_file, station):
    # Well formed, but with a pass count no `set` ever writes: verifying it would take hours.
    write(user_file, re.sub(r"t=\d+", "t=4000000", valid_setting(row)))


def four_layouts(row):
    d = row.desktop
    run("setxkbmap", "-layout", "de,fr,es,it", env=d.env, check_rc=True)
    program = row.start()
    program.open_about_and_ok()
    row.check(wait_until(lambda: d.active_layout() == "ru", 10), "the layout is ru after sign-in")
    row.figures["layout"] = ",".join(d.layout()[1]) + " @" + d.active_layout()
    row.close_cleanly(program)


def other_display(row):
    """The program is given -display A while $DISPLAY names B: everything happens on A."""
    b = row.desktop
    a = Desktop(row.args.probe, row.args.other_display)
    b_panels, _ = row.note_panels(b)
    row.desktop = a  # the program's desktop, where its effects must be
    row.panels, row.idle_docks = row.note_panels(a)
    program = Program(row, args=("-display", a.display))
    row.cleanups.append(program.kill)
    row.check(wait_until(lambda: a.panel_hidden(row.panels), 15),
              "the panel of the given display is hidden")
    row.figures["panel"] = a.panel_state(row.panels)
    row.check(wait_until(lambda: a.active_layout() == "us", 10),
              "the layout is set on the given display")
    row.check(holds_for(lambda: b.panel_shown(b_panels), 1.0),
              "the panel of $DISPLAY is left alone")
    row.check(b.layout() == (0, ["us"]), "the layouts of $DISPLAY are left alone")
    row.figures["other"] = b.panel_state(b_panels)
    row.close_cleanly(program)


def second_start(row):
    """A second start while a run is minimised: it brings the run back to the front and ends."""
    d = row.desktop
    first = row.start()
    d.xdotool("windowminimize", first.window)
    started = time.monotonic()
    second = subprocess.run([row.args.program], env=row.program_env(), cwd=row.work,
                            capture_output=True, timeout=30)
    row.figures["second"] = f"exit {second.returncode} in {time.monotonic() - started:.2f} s"
    row.check(second.returncode == 0, f"the second start ended with {second.returncode}")
    row.check(wait_until(lambda: d.xdotool("getactivewindow").strip() == first.window, 5),
              "the running window is brought to the front")
    row.check(first.process.poll() is None and d.panel_hidden(row.panels),
              "the first run goes on with the panel hidden")
    row.close_cleanly(first)


# ---- the sound server ----------------------------------------------------------------------

def session_sound(row):
    """The pid of the session's sound server and a program environment that reaches it."""
    return (int(os.environ["VELMORA_SOUND_PID"]),
            row.program_env(PULSE_SERVER=os.environ["PULSE_SERVER"]))


def sound_playing(env):
    return bool(run("pactl", "list", "short", "sink-inputs", env=env))


def end_program(row, program, how):
    """Ends the program one way; returns its exit status and the time it took."""
    d = row.desktop
    # Just after its first screen the program adds the layouts it needs to the keymap, and the
    # window manager grabs its keys anew: a key sent meanwhile can be lost.
    if not wait_until(lambda: "ru" in d.layout()[1], 5):
        raise RuntimeError("the program did not add its layouts")
    time.sleep(0.3)
    if how in ("Exit button", "Esc"):
        program.open_about_and_ok()
        if not wait_until(lambda: d.colours(program.window, USER_GROUP) > 1, 10):
            raise RuntimeError("the sign-in fields did not come up")
    if how == "Alt+F4":
        # The window manager closes the active window: ours, once it has taken it.
        d.xdotool("windowactivate", "--sync", program.window)
        if not wait_until(lambda: d.xdotool("getactivewindow") == program.window, 5):
            raise RuntimeError("the window manager did not activate the window")
    elif how == "Exit button":
        d.xdotool("mousemove", "--window", program.window, *program.at("BtnExit"))
    started = time.monotonic()
    if how == "Exit button":
        d.xdotool("click", 1)
    elif how == "Esc":
        d.xdotool("key", "Escape")
    elif how == "Alt+F4":
        d.xdotool("key", "alt+F4")
    elif how == "SIGTERM":
        program.process.send_signal(signal.SIGTERM)
    elif how == "X server killed":
        os.kill(int(os.environ["VELMORA_XVFB_PID"]), signal.SIGTERM)
    return program.wait(started, EXIT_LIMIT_S * 2)


def start_timed(row, env):
    started = time.monotonic()
    program = row.start(env=env)
    row.figures["window s"] = round(time.monotonic() - started, 2)
    row.check(time.monotonic() - started < WINDOW_LIMIT_S, "the window comes up as usual")
    return program


def hung_sound_row(when, how):
    """The sound server stopped (SIGSTOP) before the program starts, or while the start sound
    plays; then the program is ended one way."""
    def body(row):
        pid, env = session_sound(row)

        def stop():
            os.kill(pid, signal.SIGSTOP)
            row.cleanups.append(lambda: os.kill(pid, signal.SIGCONT))
        if when == "before start":
            stop()
        # Mid-clip: the server is stopped the moment the start sound is seen playing. It is
        # looked for from the start, beside it: on a loaded machine the window may be up only
        # after the two-second clip is over.
        watch = None
        if when == "mid-clip":
            def stop_when_playing():
                if not wait_until(lambda: sound_playing(env), 30, 0.02):
                    return False
                stop()
                return True
            pool = concurrent.futures.ThreadPoolExecutor(1)
            watch = pool.submit(stop_when_playing)
        program = start_timed(row, env)
        if watch:
            row.check(watch.result(), "the start sound plays")
            pool.shutdown()
        lost = how == "X server killed"
        row.expect_exit(*end_program(row, program, how), clean=not lost)
        if lost:
            row.figures["panel"] += " -> (no server)"
            row.figures["layout"] = "(no server)"
        else:
            row.expect_panel_back()
    return body


def recording(row, env, sink):
    """Records a sink's monitor into a file from now on; a function that ends the recording
    and gives the seconds of it that were loud."""
    path = os.path.join(row.work, f"{sink}.raw")
    recorder = subprocess.Popen(["parec", f"--device={sink}.monitor", "--format=s16le",
                                 f"--rate={RATE}", "--channels=1", "--raw", path], env=env)
    row.cleanups.append(lambda: (recorder.terminate(), recorder.wait(10)))

    def loud_seconds():
        recorder.terminate()
        recorder.wait(10)
        with open(path, "rb") as f:
            data = f.read()
        samples = array.array("h")
        samples.frombytes(data[: len(data) // 2 * 2])
        window = RATE // 20
        return sum(1 for i in range(0, len(samples) - window, window)
                   if math.sqrt(sum(x * x for x in samples[i:i + window]) / window) > 500) / 20
    return loud_seconds


def sound_server_resumed(row):
    """Stopped before the program starts and resumed seconds later: the start sound, long
    overdue by then, is not played."""
    pid, env = session_sound(row)
    loud_seconds = recording(row, env, os.environ["VELMORA_TEST_SINK"])
    time.sleep(0.5)
    os.kill(pid, signal.SIGSTOP)
    row.cleanups.append(lambda: os.kill(pid, signal.SIGCONT))
    program = start_timed(row, env)
    time.sleep(3.0)
    os.kill(pid, signal.SIGCONT)
    time.sleep(3.0)
    heard = loud_seconds()
    row.figures["sound"] = f"{heard:.2f} s heard after the server resumed"
    row.check(heard == 0, "the overdue start sound is not played")
    row.close_cleanly(program)


def sound_server_gone(row):
    """Killed before the program starts, its socket left behind: connections are refused."""
    pid, env = session_sound(row)
    os.kill(pid, signal.SIGKILL)
    row.check(wait_until(lambda: process_gone(pid), 5), "the sound server went away")
    program = start_timed(row, env)
    row.expect_exit(*end_program(row, program, "Alt+F4"))
    row.expect_panel_back()


def sound_server_restarted(row):
    """Killed while the start sound plays and started again on the same socket before the
    finish: the finish sound plays on the new server."""
    pid, env = session_sound(row)
    program = start_timed(row, env)
    row.check(wait_until(lambda: sound_playing(env), 10), "the start sound plays")
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        with open(os.path.join(os.environ["VELMORA_X_SESSION_DIR"], "pulse.log"),
                  errors="replace") as f:
            raise RuntimeError("the session's sound server had ended by itself: " +
                               f.read()[-1500:]) from None
    row.check(wait_until(lambda: process_gone(pid), 5), "the old sound server went away")
    home = os.path.join(row.work, "pulse")
    os.makedirs(home)
    socket_path = os.environ["PULSE_SERVER"].removeprefix("unix:")
    server = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--disable-shm=yes", "-L", f"module-native-protocol-unix socket={socket_path} "
         "auth-anonymous=1", "-L", "module-null-sink sink_name=restarted norewinds=1"],
        env=dict(env, HOME=home, XDG_RUNTIME_DIR=home, XDG_CONFIG_HOME=home),
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    row.cleanups.append(lambda: (server.terminate(), server.wait(10)))
    row.check(wait_until(lambda: subprocess.run(["pactl", "info"], env=env,
                                                capture_output=True).returncode == 0, 10),
              "the new sound server answers")
    loud_seconds = recording(row, env, "restarted")
    program.open_about_and_ok()
    row.check(program.run_to_finish(), "a whole run reaches the finish")
    time.sleep(2.5)  # the finish sound plays out
    heard = loud_seconds()
    row.figures["sound"] = f"{heard:.2f} s heard on the new server"
    row.check(heard >= 1.5, "the finish sound plays on the restarted server")
    row.close_cleanly(program)


FULL = ("--wm", "--panel")
SOUND = FULL + ("--sound",)
DISPLAY_ROW = "-display other than $DISPLAY"
ROWS = [
    ("SIGTERM", FULL, signal_row(signal.SIGTERM, clean=True)),
    ("SIGINT", FULL, signal_row(signal.SIGINT, clean=True)),
    ("SIGHUP", FULL, signal_row(signal.SIGHUP, clean=True)),
    ("SIGQUIT", FULL, signal_row(signal.SIGQUIT, clean=True)),
    ("SIGABRT", FULL, signal_row(signal.SIGABRT, clean=False)),
    ("SIGSEGV", FULL, signal_row(signal.SIGSEGV, clean=False)),
    ("SIGKILL", FULL, signal_row(signal.SIGKILL, clean=False)),
    ("X server killed, sound server hung", FULL + ("--sound",), x_server_killed),
    ("window manager killed and restarted", FULL, window_manager_restarted),
    ("panel restarted", FULL, panel_restarted),
    ("panel restarted, no window manager", (), panel_restarted_without_manager),
    ("panel mapped again", FULL, panel_mapped_again),
    ("window placed restored first", (), maximised_when_placed_late(0)),
    ("window placed restored first, slowly", (), maximised_when_placed_late(500)),
    ("Alt+F4 reaching the window", (), alt_f4_reaching_the_window),
    ("SIGTERM shows panels before window goes", (), close_shows_panels_first(signal.SIGTERM)),
    ("Esc shows panels before window goes", (), close_shows_panels_first("Esc")),
    ("setting absent (sign-in passes)", FULL, settings_row(nothing, expect="passed")),
    ("setting: empty file", FULL, settings_row(empty_file)),
    ("setting: header only", FULL, settings_row(header_only)),
    ("setting: random bytes", FULL, settings_row(random_bytes)),
    ("setting: dangling symlink", FULL, settings_row(dangling_symlink)),
    ("setting: misspelt section", FULL, settings_row(misspelt_section)),
    ("setting: folder not enterable", FULL, settings_row(folder_not_entered)),
    ("setting: station folder 0700", FULL, settings_row(station_folder_private, root_only=True)),
    ("setting: station in later XDG dir", FULL, settings_row(station_in_later_dir)),
    ("setting: high-cost hash", FULL, settings_row(high_cost_hash)),
    ("setting: station and another user file", FULL, only_station_operator(nothing)),
    ("setting: station left out of XDG dirs", FULL, only_station_operator(xdg_dirs_elsewhere)),
    ("setting: /etc/xdg, XDG dirs elsewhere", FULL,
     only_station_operator(xdg_dirs_elsewhere, root_only=True, system_folder=True)),
    ("setting: hash memory over ulimit -v", FULL, hash_memory_refused),
    ("four layouts already set", FULL, four_layouts),
    ("a second start", FULL, second_start),
    ("no session bus", FULL, no_session_bus),
    ("session bus in the environment", FULL, session_bus_kept("environment")),
    ("session bus in the runtime folder", FULL, session_bus_kept("runtime folder")),
    (DISPLAY_ROW, FULL, other_display),
    *((f"sound hung before start, {how}", SOUND, hung_sound_row("before start", how))
      for how in ("Exit button", "Esc", "Alt+F4", "SIGTERM")),
    *((f"sound hung mid-clip, {how}", SOUND, hung_sound_row("mid-clip", how))
      for how in ("Exit button", "Esc", "Alt+F4", "SIGTERM", "X server killed")),
    ("sound hung before start, resumed", SOUND, sound_server_resumed),
    ("sound server gone, socket left", SOUND, sound_server_gone),
    ("sound server restarted before finish", SOUND, sound_server_restarted),
]


def run_row(args):
    body = dict((name, body) for name, _, body in ROWS)[args.row]
    if args.row == DISPLAY_ROW and not args.other_display:
        # Again inside a second desktop, which becomes $DISPLAY; this one is the given display.
        os.execv(args.session, [args.session, "--wm", "--panel", "--", sys.executable, *sys.argv,
                                "--other-display", os.environ["DISPLAY"]])
    row = Row(args)
    started = time.monotonic()
    try:
        body(row)
    except Exception as error:
        row.failures.append(f"{type(error).__name__}: {error}")
    finally:
        row.finish()
    if row.failures and os.path.exists(os.path.join(row.work, "program.log")):
        with open(os.path.join(row.work, "program.log"), errors="replace") as f:
            print("program output:\n" + f.read()[-2000:])
    shutil.rmtree(row.work, ignore_errors=True)
    result = dict(row.figures, failures=row.failures, row_s=round(time.monotonic() - started, 1))
    print("ROW-RESULT " + json.dumps(result), flush=True)
    return 0


# ---- the table -----------------------------------------------------------------------------

def make_valid_setting(tool, folder):
    """A setting as the credentials tool writes it (operator / a password)."""
    env = dict(os.environ, XDG_CONFIG_HOME=folder)
    subprocess.run([tool, "set", "--user", "operator", "--password-stdin"], input="s3cret\n",
                   text=True, env=env, capture_output=True, timeout=60, check=True)
    return os.path.join(folder, "Velmora", "velmora.conf")


def run_in_session(args, name, options, valid):
    command = [args.session, *options, "--export-pids", "--", sys.executable,
               os.path.abspath(__file__), "--row", name, "--program", args.program,
               "--probe", args.probe, "--session", args.session, "--valid-setting", valid]
    started = time.monotonic()
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=240)
        output, code = done.stdout + done.stderr, done.returncode
    except subprocess.TimeoutExpired as expired:
        partial = expired.stdout or b""
        output = (partial.decode(errors="replace") if isinstance(partial, bytes) else partial)
        output, code = output + "\n(row timed out)", None
    found = re.findall(r"^ROW-RESULT (.*)$", output, re.M)
    # Where the test command installed the X server (VELMORA_REQUIRE_ALL=1), a row without one
    # is a failure like any row that ends without a result.
    if code == 77 and not found and os.environ.get("VELMORA_REQUIRE_ALL") != "1":
        result = {"skipped": "no X server", "failures": []}
    elif found:
        result = json.loads(found[-1])
    else:
        result = {"failures": [f"the row ended without a result (exit {code})"]}
    result["wall_s"] = round(time.monotonic() - started, 1)
    result["output"] = output
    return name, result


def print_table(results):
    columns = [("row", 36), ("result", 6), ("status", 7), ("exit s", 7), ("panel", 22),
               ("layout", 18), ("sign-in", 9), ("wall s", 6)]
    print("  ".join(title.ljust(width) for title, width in columns))
    print("  ".join("-" * width for _, width in columns))
    for name, r in results:
        verdict = "skip" if r.get("skipped") else ("FAIL" if r["failures"] else "ok")
        cells = [name, verdict, r.get("status", ""), r.get("exit_s", ""), r.get("panel", ""),
                 r.get("layout", ""), r.get("sign-in", ""), r.get("wall_s", "")]
        print("  ".join(str(c)[:w].ljust(w) for c, (_, w) in zip(cells, columns)))
    shown = {"status", "exit_s", "panel", "layout", "sign-in", "wall_s", "row_s", "failures",
             "output"}
    for name, r in results:
        for key in sorted(set(r) - shown):
            print(f"{name}: {key}: {r[key]}")
    print(flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--session", required=True)
    parser.add_argument("--tool")
    parser.add_argument("--valid-setting")
    parser.add_argument("--row")
    parser.add_argument("--other-display")
    parser.add_argument("--only", help="run the rows whose name contains this text")
    parser.add_argument("--except", dest="leave_out", action="append", default=[],
                        help="leave out the row of this name (repeatable)")
    # The rows mostly wait on the X server; two at a core keep a small machine busy, not swamped.
    parser.add_argument("--jobs", type=int,
                        default=max(3, min(6, 2 * len(os.sched_getaffinity(0)))))
    args = parser.parse_args()
    for name in ("program", "probe", "session", "tool"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    if args.row:
        return run_row(args)

    rows = [r for r in ROWS
            if (not args.only or args.only in r[0]) and r[0] not in args.leave_out]
    scratch = tempfile.mkdtemp(prefix="velmora-faults.")
    started = time.monotonic()
    try:
        valid = make_valid_setting(args.tool, scratch)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = [pool.submit(run_in_session, args, name, options, valid)
                       for name, options, _ in rows]
            results = [f.result() for f in futures]
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    failed = [(name, r) for name, r in results if r["failures"]]
    for name, r in failed:
        print(f"--- {name}: " + "; ".join(r["failures"]))
        print(r["output"][-3000:])
    print_table(results)
    print(f"fault table: {len(results) - len(failed)}/{len(results)} rows hold, "
          f"{args.jobs} at a time, {time.monotonic() - started:.1f} s")
    if all(r.get("skipped") == "no X server" for _, r in results):
        return 77
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
