#!/usr/bin/env python3
"""End-to-end runs of the program on desktops whose shell draws its own panel: GNOME Shell on
X11 (under Xvfb) and on Wayland (headless, the program through Xwayland), and Cinnamon (under
Xvfb). Each desktop is started once, with the Velmora extension installed for its user and
enabled, and all its rows run inside it, checked from outside:

- a whole run, closed from the window menu: the window maximised within the screen with its title bar and the top bar or
  panel off the screen, the layout us at sign-in and ru at subject entry as the shell reports
  it, the pointer at (0, 0) at the finish; afterwards the panel is back, GNOME Shell's own
  layout is back and the user's input-source settings are as they were;
- SIGKILL during the run: the panel and the layout come back by themselves;
- the extension disabled: the program runs, says once on stderr that the desktop is not
  locked down, and changes nothing.

Exits 77 (skipped) when the desktop is not installed or cannot start here; a desktop that
starts but does not load the extension fails.
"""
import argparse
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_run as e2e  # noqa: E402  (the shared driving helpers)
import design_geometry  # noqa: E402
from e2e_run import check, eventually, wait_until  # noqa: E402

UUID = "velmora@velmora.org"
SERVICE = "org.velmora.Workstation"
# The user's keyboard sources: the program must leave them exactly as they are.
USER_SOURCES = "[('xkb', 'de'), ('xkb', 'fr')]"
SKIP = 77


# Xorg with no hardware, for several monitors (its configuration shared with x-session.sh).
XORG_DUMMY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xorg-dummy.conf")


class Skip(Exception):
    pass


class Broken(Exception):
    """The desktop is installed but its row cannot run (the extension did not load): a
    failure, never a skip."""


class Desktop:
    """One desktop with its own session bus, a private bus standing in for the system bus, a
    home of its own and, for X11, an X server. Everything is stopped by the ids started."""

    def __init__(self, kind, extension_dir, monitors=("1280x1024",)):
        self.kind = kind
        # One virtual monitor each (headless Wayland) or one X output each (X11), side by side
        # from the left, the first the primary one.
        self.monitors = monitors
        self.work = tempfile.mkdtemp(prefix=f"velmora-{kind}.")
        self.groups = []  # process groups started here, stopped in reverse order
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "run")
        os.makedirs(runtime, mode=0o700)
        os.makedirs(os.path.join(home, ".config"))
        data = os.path.join(home, ".local", "share")
        shell = "cinnamon" if kind == "cinnamon" else "gnome-shell"
        if extension_dir:  # none for a desktop the program holds through its own levers
            extensions = os.path.join(data, shell, "extensions")
            os.makedirs(extensions)
            os.symlink(os.path.abspath(extension_dir), os.path.join(extensions, UUID))
        self.env = {k: v for k, v in os.environ.items()
                    if not k.startswith(("DBUS_", "WAYLAND_", "XDG_", "DISPLAY"))}
        self.env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_DATA_HOME=data,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"), NO_AT_BRIDGE="1",
                        GSETTINGS_BACKEND="dconf")
        self.env.pop("PULSE_SERVER", None)

    def start(self, argv, log, **kw):
        out = open(os.path.join(self.work, log), "wb")
        kw.setdefault("stdout", out)
        p = subprocess.Popen(argv, env=self.env, stderr=out, start_new_session=True, **kw)
        self.groups.append(p)
        return p

    def bus(self, config, log):
        p = self.start(["dbus-daemon", "--nofork", "--print-address=1",
                        *config], log, stdout=subprocess.PIPE)
        address = p.stdout.readline().decode().strip()
        if not address:
            raise Skip(f"dbus-daemon did not start ({log})")
        return address

    def up(self):
        system_conf = os.path.join(self.work, "system.conf")
        with open(system_conf, "w") as f:
            f.write(f"""<busconfig><type>system</type>
<listen>unix:path={self.work}/system_bus</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*"/><allow receive_sender="*"/>
<allow own="*"/></policy>
</busconfig>""")
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.bus([f"--config-file={system_conf}"],
                                                       "system-bus.log")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus(["--session"], "session-bus.log")
        schema = "org.cinnamon" if self.kind == "cinnamon" else "org.gnome.shell"
        self.gsettings("set", "org.gnome.desktop.input-sources", "sources", USER_SOURCES)
        self.gsettings("set", schema, "enabled-extensions", f"['{UUID}']")
        if self.kind == "gnome-wayland":
            # Mutter 48 starts no Xwayland without the X sockets' folder, writable by all as
            # it always is (a fresh /tmp has none).
            if not os.path.isdir("/tmp/.X11-unix"):
                os.mkdir("/tmp/.X11-unix")
                os.chmod("/tmp/.X11-unix", 0o1777)
            self.env["WAYLAND_DISPLAY"] = "velmora-wayland"
            virtual = [a for size in self.monitors for a in ("--virtual-monitor", size)]
            self.shell = self.start(["gnome-shell", "--headless", "--wayland", *virtual,
                                     "--wayland-display", "velmora-wayland"], "shell.log")
        else:
            self.env["DISPLAY"] = self.x_server()
            self.env["XDG_SESSION_TYPE"] = "x11"
            argv = ["cinnamon", "--replace"] if self.kind == "cinnamon" else \
                ["gnome-shell", "--x11", "--replace"]
            self.shell = self.start(argv, "shell.log")
        if not wait_until(lambda: self.shell.poll() is not None or self.has_extension(), 40,
                          0.2):
            raise Broken(f"{self.kind}: the shell did not bring up the extension in 40 s\n" +
                         self.log("shell.log"))
        if self.shell.poll() is not None:
            raise Skip(f"{self.kind}: the shell ended at start\n" + self.log("shell.log"))
        if self.kind == "gnome-wayland":
            self.env["DISPLAY"] = self.xwayland_display()
            self.env["XDG_SESSION_TYPE"] = "wayland"
            runtime = self.env["XDG_RUNTIME_DIR"]
            auth = [n for n in os.listdir(runtime) if n.startswith(".mutter-Xwaylandauth")]
            if not auth:
                raise Skip("gnome-shell left no Xwayland authority file")
            self.env["XAUTHORITY"] = os.path.join(runtime, auth[0])
        self.env["XDG_CURRENT_DESKTOP"] = "X-Cinnamon" if self.kind == "cinnamon" else "GNOME"
        time.sleep(1.0)  # the start-up overview and animations settle

    def x_server(self):
        """An X server for an X11 desktop: Xvfb for one monitor; for more, Xorg with its dummy
        driver, one output for each monitor side by side from the left, the first the primary
        one (mutter builds its monitors from RandR outputs, and Xvfb has only one)."""
        several = len(self.monitors) > 1
        if several and set(self.monitors) != {"1280x1024"}:
            raise Broken(f"two X11 monitors are 1280x1024 each here, not {self.monitors}")
        argv = ["Xvfb", "-screen", "0", f"{self.monitors[0]}x24"]
        if several:
            sizes = [tuple(int(v) for v in m.split("x")) for m in self.monitors]
            folder = os.path.join(self.work, "xorg")  # no other configuration files
            os.mkdir(folder)
            config = os.path.join(folder, "xorg.conf")
            with open(XORG_DUMMY) as template, open(config, "w") as f:
                f.write(template.read().replace("@WIDTH@", str(sum(w for w, _ in sizes)))
                        .replace("@HEIGHT@", str(max(h for _, h in sizes))))
            argv = ["Xorg", "-config", config, "-configdir", folder, "-logfile",
                    os.path.join(self.work, "xorg.log"), "-novtswitch", "-sharevts"]
        read, write = os.pipe()
        self.start([*argv, "-displayfd", str(write), "-nolisten", "tcp", "-noreset"],
                   "xserver.log", pass_fds=(write,))
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise Skip(f"{argv[0]} did not start\n" + self.log("xserver.log") +
                       self.log("xorg.log"))
        display = f":{number}"
        if several:
            xrandr = ["xrandr", "--display", display]
            left = 0
            for n, (size, (width, _)) in enumerate(zip(self.monitors, sizes)):
                output = f"DUMMY{n}"
                # An output of the dummy driver is connected once it has a mode.
                subprocess.run([*xrandr, "--addmode", output, size], capture_output=True)
                subprocess.run([*xrandr, "--output", output, "--mode", size, "--pos",
                                f"{left}x0", *(["--primary"] if n == 0 else [])],
                               check=True, capture_output=True)
                left += width
        return display

    def first_monitor(self):
        """The test's monitor: the primary one, at the left."""
        width, height = (int(v) for v in self.monitors[0].split("x"))
        return 0, 0, width, height

    def xwayland_display(self):
        """The X display the compositor reserved for Xwayland (started on first use)."""
        found = []
        for name in os.listdir("/tmp"):
            if name.startswith(".X") and name.endswith("-lock"):
                try:
                    with open(os.path.join("/tmp", name)) as f:
                        if int(f.read().strip()) == self.shell.pid:
                            found.append(int(name[2:-5]))
                except (OSError, ValueError):
                    pass
        if not found:
            raise Skip("gnome-shell reserved no X display for Xwayland")
        return f":{min(found)}"

    def log(self, name):
        try:
            with open(os.path.join(self.work, name), errors="replace") as f:
                return f.read()[-3000:]
        except OSError:
            return ""

    def run(self, *argv, check_rc=False):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=30)
        if check_rc and r.returncode != 0:
            raise RuntimeError(f"{argv}: {r.stderr.strip()}")
        return r.stdout.strip()

    def gsettings(self, *args):
        return self.run("gsettings", *args, check_rc=True)

    def has_extension(self):
        out = self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                       "--object-path", "/org/freedesktop/DBus", "--method",
                       "org.freedesktop.DBus.NameHasOwner", SERVICE)
        return "true" in out

    def state(self):
        """What the extension itself reports: held, panel shown, layout, pointer."""
        out = self.run("gdbus", "call", "--session", "--dest", SERVICE, "--object-path",
                       "/org/velmora/Workstation", "--method", "org.velmora.Workstation1.State")
        try:
            held, shown, layout, x, y = [v.strip(" '") for v in out.strip("()").split(",")]
        except ValueError:
            return None
        return held == "true", shown == "true", layout, int(x), int(y)

    def set_extension(self, enabled):
        if self.kind == "cinnamon":
            self.gsettings("set", "org.cinnamon", "enabled-extensions",
                           f"['{UUID}']" if enabled else "[]")
        else:
            method = "EnableExtension" if enabled else "DisableExtension"
            self.run("gdbus", "call", "--session", "--dest", "org.gnome.Shell",
                     "--object-path", "/org/gnome/Shell", "--method",
                     f"org.gnome.Shell.Extensions.{method}", UUID, check_rc=True)
        return eventually(lambda: self.has_extension() == enabled, 10)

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
                try:
                    os.killpg(p.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                p.wait(5)
        # What the session bus started on demand and that left its group (a metadata daemon
        # does) is found by the home it was given, which is this desktop's alone.
        for signal_number in (signal.SIGTERM, signal.SIGKILL):
            left = self.left_behind()
            if not left:
                break
            for pid in left:
                try:
                    os.kill(pid, signal_number)
                except ProcessLookupError:
                    pass
            wait_until(lambda: not self.left_behind(), 3, 0.1)
        shutil.rmtree(self.work, ignore_errors=True)

    def left_behind(self):
        mark = f"HOME={self.env['HOME']}".encode() + b"\0"
        found = []
        for name in os.listdir("/proc"):
            if not name.isdigit() or int(name) == os.getpid():
                continue
            try:
                with open(f"/proc/{name}/environ", "rb") as f:
                    if mark in f.read():
                        found.append(int(name))
            except OSError:
                pass
        return found


def png_row(path, y):
    """Red, green and blue of each pixel of row y of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, _, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                return None
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    previous = bytearray(stride)
    for row in range(y + 1):
        start = row * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) \
                    & 0xFF
        previous = line
    return [tuple(previous[i:i + 3]) for i in range(0, stride, channels)]


class Screen:
    """The top of the screen as the person sees it, read from outside."""

    def __init__(self, desktop, probe):
        self.desktop, self.probe = desktop, probe
        # How long a change of the panel is waited for: under Wayland each reading is a
        # screenshot, seconds apiece on a loaded machine; on X11 it is a pixel read.
        self.limit = 30 if desktop.kind == "gnome-wayland" else 10
        self.back_limit = 30 if desktop.kind == "gnome-wayland" else 5

    def pixels(self, y, xs):
        if self.desktop.kind == "gnome-wayland":
            path = os.path.join(self.desktop.work, "screen.png")
            # A screenshot that fails (the shell busy past the tool's own limit) must not leave
            # the last one standing in for the screen now.
            if os.path.exists(path):
                os.remove(path)
            try:
                self.desktop.run("gnome-screenshot", "-f", path)
            except subprocess.TimeoutExpired:
                # The shell starved past the tool's limit: no reading this time, as when the
                # tool fails, and the waits around it decide.
                return []
            row = png_row(path, y) if os.path.exists(path) else None
            return [row[x] for x in xs] if row else []
        out = []
        for x in xs:
            values = self.desktop.run(self.probe, "pixel", str(x), str(y)).split()
            out.append(tuple(int(v) for v in values) if len(values) == 3 else None)
        return out

    def panel_shown(self):
        """The top bar and Cinnamon's panel are dark and grey, unlike a title bar or the
        desktop's background, in empty stretches beside their centre. None when the screen
        could not be read."""
        colours = self.pixels(10 if self.desktop.kind != "cinnamon" else 1014, (300, 900))
        if len(colours) != 2 or None in colours:
            return None
        return all(max(c) < 90 and max(c) - min(c) < 20 for c in colours)

    def keep(self, label):
        """The last picture of the screen (GNOME on Wayland) kept beside the test's output."""
        picture = os.path.join(self.desktop.work, "screen.png")
        keep = os.environ.get("VELMORA_SCREENS_DIR")
        if keep and os.path.exists(picture):
            os.makedirs(keep, exist_ok=True)
            shutil.copy(picture, os.path.join(keep, f"shell-{label}.png"))

    def panel_off(self):
        return self.panel_shown() is False

    def reading(self):
        """panel_shown() as soon as a reading can be taken: one that fails (a screenshot past its
        limit on a starved shell) is taken again, within the usual wait. None if none could."""
        deadline = time.monotonic() + self.limit
        value = self.panel_shown()
        while value is None and time.monotonic() < deadline:
            value = self.panel_shown()
        return value


class Probe:
    """The X-side readings, for the desktop's own X server (Xvfb or Xwayland)."""

    def __init__(self, desktop, path):
        self.desktop, self.path = desktop, path

    def layout(self):
        """The active layout as the shell reports it."""
        if self.desktop.kind == "gnome-wayland":
            state = self.desktop.state()
            return state[2] if state else "?"
        out = self.desktop.run(self.path, "layout").split(" ", 1)
        if len(out) != 2:
            return "?"
        names = out[1].split(",")
        group = int(out[0])
        return names[group] if group < len(names) else "?"

    def pointer(self):
        if self.desktop.kind == "gnome-wayland":
            state = self.desktop.state()
            return (state[3], state[4]) if state else None
        out = self.desktop.run(self.path, "pointer").split()
        return (int(out[0]), int(out[1])) if len(out) == 2 else None


class Program(e2e.Program):
    running = []  # every start, so that a row that broke down leaves no program behind

    def __init__(self, path, env):
        self.output = os.path.join(env["VELMORA_RUN_DIR"], f"program-{time.monotonic()}.log")
        with open(self.output, "wb") as out:
            self.process = subprocess.Popen([path], env=env, stdout=out, stderr=subprocess.STDOUT)
        Program.running.append(self.process)
        self.started = time.monotonic()
        self.window = e2e.find_window("Velmora", self.process.pid)
        if self.window is None:
            self.process.kill()
            raise RuntimeError("the main window did not appear")
        self.wait_focused()

    def wait_exit(self, seconds=10):
        status = super().wait_exit(seconds)
        if status != 0:
            print(f"program exit status {status}; its output:\n{self.text()}", flush=True)
        return status

    def enter_subject(self):
        # The surname field is clicked rather than reached with Tab: under Cinnamon, with the
        # Russian group locked, a Tab sent from outside does not arrive. Its digits wait until
        # the field shows its focus: mutter 48 on X11 takes the click after keys sent at once.
        e2e.key("1", "7")
        before = self.digest("EditPassword")
        e2e.click(self.window, *self.at("EditPassword"))
        eventually(lambda: self.digest("EditPassword") != before, 5)
        e2e.key("4", "2", "Return")
        self.wait_test_screen()

    def digest(self, name):
        """A digest of the pixels where a control is drawn ("status bar": the bar along the
        bottom edge): it changes as the control does."""
        g = e2e.client_geometry(self.window)
        if not g:
            return None
        area = (0, g[3] - 20, g[2], 20) if name == "status bar" else \
            design_geometry.rect(name, g[2], g[3])
        return e2e.run(e2e.PROBE[0], "digest", self.window, *map(str, area), check_rc=False)

    def rate_all(self, started=False):
        """Each pair rated and continued once the one before has gone (the status bar's
        counter moves on): mutter 48 on X11 loses input sent in quick succession (pairs left
        unrated), so a rating is sent again while its pair stays. Started: the first pair is
        on screen already."""
        scale = [self.at(f"ScaleButton{n + 1}") for n in range(5)]
        cont = self.at("bbFinish")
        for _ in range(0 if started else 3):
            e2e.click(self.window, *self.at("bbStart"))
            if eventually(lambda: not e2e.start_button_drawn(self.window), 3):
                break
        else:
            if not started:
                raise RuntimeError("Start did not take the click")
        for item in range(1, 76):
            before = self.digest("status bar")
            for _ in range(3):
                e2e.click(self.window, *scale[item % 5])
                if item % 2:
                    e2e.key("Return")
                else:
                    e2e.click(self.window, *cont)
                if eventually(lambda: self.digest("status bar") != before, 3):
                    break

    def close_from_menu(self):
        """"Закрыть" in the window menu. Key combinations and clicks on the frame sent from
        outside miss these window managers (with the Russian group locked, or under Xwayland,
        where the frame is the compositor's)."""
        self.open_menu(*self.at("background"))  # off the finish text, which has a menu of its own
        e2e.key("Up", "Up", "Return")

    def text(self):
        with open(self.output, errors="replace") as f:
            return f.read()


def restores_layout(desktop):
    """GNOME Shell's layouts are switched inside the shell and put back; on Cinnamon the
    program locks the X server's group itself, which, as on every X11 desktop, stays."""
    return desktop.kind != "cinnamon"


def maximised_with_title_bar(window, monitor=None):
    """Maximised on the monitor (x, y, width, height; the whole screen unless given)."""
    state = e2e.run("xprop", "-id", window, "_NET_WM_STATE", check_rc=False)
    frame = e2e.frame_rect(window)
    mx, my, mw, mh = monitor or (0, 0, *e2e.screen_size())
    return ("MAXIMIZED_VERT" in state and "MAXIMIZED_HORZ" in state and frame is not None and
            frame[0] >= mx and frame[1] >= my and frame[0] + frame[2] <= mx + mw and
            frame[1] + frame[3] <= my + mh and frame[2] >= mw - 2 and
            # the title bar: a frame above the client area
            e2e.client_geometry(window)[1] > frame[1])


def whole_run(desktop, args, env, screen, probe):
    name = desktop.kind
    sources_before = desktop.gsettings("get", "org.gnome.desktop.input-sources", "sources")
    mru_before = desktop.gsettings("get", "org.gnome.desktop.input-sources", "mru-sources")
    layout_before = probe.layout()
    check(screen.reading() is True, f"{name}: the panel is on screen before the program starts")
    program = Program(args.program, env)
    check(eventually(lambda: maximised_with_title_bar(program.window)),
          f"{name}: the window is maximised within the screen with its title bar "
          f"(frame {e2e.frame_rect(program.window)})")
    check(eventually(screen.panel_off, screen.limit),
          f"{name}: the panel is off the screen while the program runs")
    if name != "cinnamon":
        # The window manager lays the window out again for the room the top bar leaves, which
        # under load it may do a moment after the bar has gone.
        def at_top():
            frame = e2e.frame_rect(program.window)
            return frame is not None and frame[1] == 0
        check(eventually(at_top, screen.limit), f"{name}: the maximised window reaches the top "
              f"of the screen (frame {e2e.frame_rect(program.window)})")
    check(eventually(lambda: probe.layout() == "us"), f"{name}: the layout is us at sign-in "
          f"(has {probe.layout()})")
    program.open_about_and_ok()
    check(eventually(lambda: probe.layout() == "ru"),
          f"{name}: the layout is ru at subject entry (has {probe.layout()})")
    program.enter_subject()
    program.rate_all()
    check(eventually(lambda: probe.pointer() == (0, 0)),
          f"{name}: the pointer is at (0, 0) at the finish (has {probe.pointer()})")
    finish = screen.reading()
    if finish:
        screen.keep(f"{name}-finish")
    elif finish is None:
        # No picture of the screen in time: beside the load rows' hog, GNOME Shell on Wayland
        # now and then gave none for 30 s at the finish. Its own word on the panel instead.
        state = desktop.state()
        finish = None if state is None else ("the shell says", state[1])
    check(finish in (False, ("the shell says", False)),
          f"{name}: the panel stays off the screen at the finish (has {finish})")
    program.close_from_menu()
    check(program.wait_exit() == 0, f"{name}: closing from the window menu ends the program cleanly")
    check(eventually(screen.panel_shown, screen.back_limit),
          f"{name}: the panel is back after closing")
    if restores_layout(desktop):
        check(eventually(lambda: probe.layout() == layout_before, 5),
              f"{name}: the shell's own layout {layout_before} is back (has {probe.layout()})")
    check("not locked down" not in program.text(),
          f"{name}: with the extension there, the program does not report a missing lockdown")
    check(desktop.gsettings("get", "org.gnome.desktop.input-sources", "sources") ==
          sources_before and
          desktop.gsettings("get", "org.gnome.desktop.input-sources", "mru-sources") ==
          mru_before, f"{name}: the user's input-source settings are unchanged")


def killed(desktop, args, env, screen, probe):
    name = desktop.kind
    layout_before = probe.layout()
    program = Program(args.program, env)
    check(eventually(screen.panel_off, screen.limit),
          f"{name}: the panel is off the screen (SIGKILL run)")
    check(eventually(lambda: probe.layout() == "us"), f"{name}: the layout is us (SIGKILL run)")
    program.process.send_signal(signal.SIGKILL)
    program.process.wait(10)
    check(eventually(screen.panel_shown, screen.back_limit),
          f"{name}: the panel is back after SIGKILL")
    if restores_layout(desktop):
        check(eventually(lambda: probe.layout() == layout_before, 5),
              f"{name}: the shell's own layout is back after SIGKILL (has {probe.layout()})")


def without_extension(desktop, args, env, screen, probe):
    name = desktop.kind
    check(desktop.set_extension(False), f"{name}: the extension can be disabled")
    layout_before = probe.layout()
    program = Program(args.program, env)

    def reported():
        return [line for line in program.text().splitlines() if "not locked down" in line]
    check(eventually(reported, 5), f"{name}: without the extension the program says the "
          f"desktop is not locked down")
    # Under Wayland only the extension tells the layout.
    layout_known = desktop.kind != "gnome-wayland"
    check(screen.reading() is True and (not layout_known or probe.layout() == layout_before),
          f"{name}: without the extension the panel and the layout {layout_before} stay "
          f"(has {probe.layout()})")
    program.process.send_signal(signal.SIGTERM)
    check(program.wait_exit() == 0, f"{name}: without the extension the program ends cleanly")
    check(len(reported()) == 1, f"{name}: one line says so ({reported()})")
    if layout_known:
        check(probe.layout() == layout_before, f"{name}: the layout is still {layout_before}")
    check(desktop.set_extension(True), f"{name}: the extension can be enabled again")


def missing_programs(kind):
    """What a desktop needs that is not installed here."""
    needed = ["cinnamon" if kind == "cinnamon" else "gnome-shell", "dbus-daemon", "gsettings",
              "gdbus"]
    needed += ["Xwayland", "gnome-screenshot"] if kind == "gnome-wayland" else ["Xvfb"]
    return [p for p in needed if shutil.which(p) is None]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop", required=True,
                        choices=["gnome-x11", "gnome-wayland", "cinnamon"])
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--extension", required=True)
    args = parser.parse_args()
    e2e.PROBE[0] = args.probe
    missing = missing_programs(args.desktop)
    if missing:
        print(f"e2e_shell: SKIP: not installed: {', '.join(missing)}")
        return SKIP
    desktop = Desktop(args.desktop, args.extension)
    try:
        desktop.up()
        os.environ.update({k: desktop.env[k] for k in ("DISPLAY", "XAUTHORITY")
                           if k in desktop.env})
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", VELMORA_RUN_DIR=desktop.work,
                   XDG_CONFIG_DIRS=os.path.join(desktop.work, "xdg"),
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", ""))
        screen, probe = Screen(desktop, args.probe), Probe(desktop, args.probe)
        e2e.PROBE[0] = args.probe
        for row in (whole_run, killed, without_extension):
            started = time.monotonic()
            try:
                row(desktop, args, env, screen, probe)
            except Exception as error:  # one row's breakdown is a failure, not the end
                check(False, f"{args.desktop}: {row.__name__} broke down: {error}")
            finally:
                # A program left running would hold the display's one instance: every later
                # start would only bring it to the front.
                for process in Program.running:
                    if process.poll() is None:
                        process.kill()
                        process.wait(10)
                Program.running.clear()
            print(f"{args.desktop}: {row.__name__} took {time.monotonic() - started:.1f} s",
                  flush=True)
    except Skip as reason:
        print(f"e2e_shell: SKIP: {reason}")
        return SKIP
    except Broken as reason:
        check(False, str(reason))
    finally:
        desktop.down()
    total = len(e2e.failures)
    print(f"e2e {args.desktop}: {'FAILED' if total else 'passed'} ({total} failed checks)")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
