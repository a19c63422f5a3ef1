#!/usr/bin/env python3
"""What a subject at a held GNOME Shell can try mid-run (a statement pair on screen), each row
checked from outside: the shell's own picture of the screen (its screenshot service) is the
same as before the row, the test's window keeps the focus and stays maximised, the extension
still holds with the top bar hidden, and the layout is still the one the program set.

The rows: the shell's and the window manager's key bindings (run dialog, log-out dialog,
workspaces, window menu, minimise, unmaximise, show desktop, overview, application grid, lock,
screenshot tool, input sources, window switcher, moving to another monitor, keyboard move and
resize), on X11 also the hot corner and the title bar (double click, right click); a normal and
an urgent notification; the screen locked and unlocked, after which the hold must be back
within a second. The desktop is started as e2e_shell.py starts it. On Wayland the keys go
through the compositor's own remote-desktop input, since keys sent through Xwayland reach only
X clients.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_run as e2e  # noqa: E402
import e2e_shell as shell  # noqa: E402
from e2e_run import check, eventually  # noqa: E402

# How long a row's outcome is watched for something of the shell to show up. The overview
# opened by Super showed for 0.1 to 0.25 s before the hold's fix; the watch takes several
# pictures over a second, each a round trip to the shell, so a flash of that length is caught.
WATCH_SECONDS = 1.0


def keys(*names):
    return ("keys", names)


def pointer(*points):
    return ("pointer", points)


def notify(urgency):
    return ("notify", urgency)


# name, what is done, the sessions it is tried on, and, where the row's outcome is that the
# test comes back rather than that nothing happens, "comes back".
ROWS = [
    ("run dialog (Alt+F2)", keys("alt+F2"), ("x11", "wayland")),
    ("log-out dialog (Ctrl+Alt+Delete)", keys("ctrl+alt+Delete"), ("x11", "wayland")),
    ("next workspace (Ctrl+Alt+Right)", keys("ctrl+alt+Right"), ("x11", "wayland")),
    ("next workspace (Ctrl+Alt+Down)", keys("ctrl+alt+Down"), ("x11", "wayland")),
    ("next workspace (Super+Page_Down)", keys("super+Page_Down"), ("x11", "wayland")),
    ("window to the next workspace (Super+Shift+Page_Down)", keys("super+shift+Page_Down"),
     ("x11", "wayland")),
    ("window menu (Alt+Space)", keys("alt+space"), ("x11", "wayland")),
    ("minimise (Super+H)", keys("super+h"), ("x11", "wayland")),
    ("unmaximise (Super+Down)", keys("super+Down"), ("x11", "wayland")),
    ("show the desktop (Super+D)", keys("super+d"), ("x11", "wayland")),
    ("overview (Super)", keys("super"), ("x11", "wayland")),
    ("application grid (Super+A)", keys("super+a"), ("x11", "wayland")),
    ("overview (Alt+F1)", keys("alt+F1"), ("x11", "wayland")),
    ("lock (Super+L)", keys("super+l"), ("x11", "wayland")),
    ("screenshot tool (Print)", keys("Print"), ("x11", "wayland")),
    ("next input source (Super+Space)", keys("super+space"), ("x11", "wayland")),
    ("window switcher (Alt+Tab)", keys("alt+Tab"), ("x11", "wayland")),
    ("window to the right monitor (Super+Shift+Right)", keys("super+shift+Right"),
     ("x11", "wayland")),
    ("keyboard move (Alt+F7)", keys("alt+F7"), ("x11", "wayland")),
    ("keyboard resize (Alt+F8)", keys("alt+F8"), ("x11", "wayland")),
    ("hot corner", pointer((0, 0), (1, 1), (0, 0)), ("x11",)),
    # The window manager unmaximises on a double click before any extension sees it; the hold
    # maximises the window again at once, and the program lays it out anew.
    ("title bar double click", ("title", 1), ("x11",), "comes back"),
    ("title bar right click", ("title", 3), ("x11",)),
    ("a notification", notify("normal"), ("x11", "wayland")),
    ("an urgent notification", notify("urgent"), ("x11", "wayland")),
]


def differing(before, now):
    """Which rows of two pictures differ, for the failure's message."""
    if before is None or now is None or before[0] != now[0]:
        return "the picture's size changed or it was not taken"
    stride = len(before[1]) // before[0][1]
    rows = [y for y in range(before[0][1])
            if before[1][y * stride:(y + 1) * stride] != now[1][y * stride:(y + 1) * stride]]
    return f"rows {rows[0]} to {rows[-1]} differ" if rows else "the same pixels"


def png_pixels(path):
    """The size and decompressed image data of a PNG: equal for equal pictures from one
    encoder."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, size = 8, b"", None
    while pos + 8 <= len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        body = data[pos + 8:pos + 8 + length]
        if data[pos + 4:pos + 8] == b"IHDR":
            size = (int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big"))
        elif data[pos + 4:pos + 8] == b"IDAT":
            idat += body
        pos += 12 + length
    return size, zlib.decompress(idat)


class RemoteInput:
    """Keys pressed and the pointer moved and clicked through mutter's remote-desktop session,
    which the compositor handles as its own input (key bindings included). The session lives
    as long as the helper's bus connection, so the helper stays up for the whole run."""

    HELPER = r"""
import sys
from gi.repository import Gio, GLib
bus = Gio.bus_get_sync(Gio.BusType.SESSION)
def call(path, iface, method, args=None, reply=None):
    return bus.call_sync('org.gnome.Mutter.RemoteDesktop', path, iface, method, args,
                         GLib.VariantType(reply) if reply else None, 0, 5000, None)
path = call('/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop',
            'CreateSession', None, '(o)').unpack()[0]
session = 'org.gnome.Mutter.RemoteDesktop.Session'
call(path, session, 'Start')
print('ready', flush=True)
for line in sys.stdin:
    words = line.split()
    if words[0] == 'move':
        call(path, session, 'NotifyPointerMotionRelative',
             GLib.Variant('(dd)', (float(words[1]), float(words[2]))))
        print('done', flush=True)
        continue
    if words[0] == 'button':
        for pressed in (True, False):
            call(path, session, 'NotifyPointerButton', GLib.Variant('(ib)', (int(words[1]), pressed)))
        print('done', flush=True)
        continue
    syms = [int(s) for s in words]
    for s in syms:
        call(path, session, 'NotifyKeyboardKeysym', GLib.Variant('(ub)', (s, True)))
    for s in reversed(syms):
        call(path, session, 'NotifyKeyboardKeysym', GLib.Variant('(ub)', (s, False)))
    print('done', flush=True)
"""
    # The X keysyms of the names the rows use.
    KEYSYMS = {"alt": 0xffe9, "ctrl": 0xffe3, "shift": 0xffe1, "super": 0xffeb,
               "F1": 0xffbe, "F2": 0xffbf, "F7": 0xffc4, "F8": 0xffc5, "Delete": 0xffff,
               "Right": 0xff53, "Down": 0xff54, "Page_Down": 0xff56, "Print": 0xff61,
               "Tab": 0xff09, "space": 0x20, "h": 0x68, "d": 0x64, "a": 0x61, "l": 0x6c,
               "x": 0x78, "t": 0x74, "e": 0x65, "r": 0x72, "m": 0x6d, "Return": 0xff0d}
    # The kernel's codes of the pointer's buttons, by X button number.
    BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}

    def __init__(self, env):
        self.process = subprocess.Popen(["/usr/bin/python3", "-c", self.HELPER], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("mutter's remote-desktop session did not start")

    def press(self, combination):
        self.send(" ".join(str(self.KEYSYMS[n]) for n in combination.split("+")))

    def move(self, dx, dy):
        self.send(f"move {dx} {dy}")

    def click(self, button):
        self.send(f"button {self.BUTTONS[button]}")

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        if self.process.stdout.readline().strip() != "done":
            raise RuntimeError("mutter's remote-desktop session ended")

    def close(self):
        self.process.stdin.close()
        self.process.wait(5)


class Desktop(shell.Desktop):
    """The desktop of e2e_shell.py with a display manager on its system bus: the shell offers
    its lock screen only where one answers."""

    DISPLAY_MANAGER = r"""
from gi.repository import Gio, GLib
node = Gio.DBusNodeInfo.new_for_xml('''<node><interface name="org.gnome.DisplayManager.Manager">
  <property name="Version" type="s" access="read"/></interface></node>''')
bus = Gio.bus_get_sync(Gio.BusType.SYSTEM)
bus.register_object('/org/gnome/DisplayManager/Manager', node.interfaces[0], None,
                    lambda *args: GLib.Variant('s', '43.0'), None)
Gio.bus_own_name_on_connection(bus, 'org.gnome.DisplayManager', 0,
                               lambda *args: print('ready', flush=True), None)
GLib.MainLoop().run()
"""

    def bus(self, config, log):
        address = super().bus(config, log)
        if log == "system-bus.log":
            env = dict(self.env, DBUS_SYSTEM_BUS_ADDRESS=address)
            manager = subprocess.Popen(["/usr/bin/python3", "-c", self.DISPLAY_MANAGER],
                                       env=env, stdout=subprocess.PIPE, text=True,
                                       start_new_session=True)
            self.groups.append(manager)
            if manager.stdout.readline().strip() != "ready":
                raise shell.Broken("the display manager's stand-in did not start")
        return address


    def has_name(self, name):
        out = self.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                       "--object-path", "/org/freedesktop/DBus", "--method",
                       "org.freedesktop.DBus.NameHasOwner", name)
        return "true" in out


class Held:
    """The program mid-run on a held GNOME Shell, and what the rows see of it."""

    def __init__(self, desktop, program, keyboard):
        self.desktop, self.program, self.keyboard = desktop, program, keyboard
        self.wayland = desktop.kind == "gnome-wayland"
        self.picture = os.path.join(desktop.work, "row.png")
        self.settled = os.path.join(desktop.work, "settled.png")
        self.rest = program.at("background")  # the pointer's place between rows: no hover

    def screen(self):
        os.makedirs(os.path.dirname(self.picture), exist_ok=True)
        try:
            os.remove(self.picture)
        except FileNotFoundError:
            pass
        self.desktop.run("gnome-screenshot", "-f", self.picture)
        return png_pixels(self.picture) if os.path.exists(self.picture) else None

    def focused(self):
        out = subprocess.run(["xdotool", "getactivewindow"], capture_output=True,
                             text=True).stdout.strip()
        return out == self.program.window

    def park(self):
        if self.keyboard is None:
            e2e.xdotool("mousemove", "--window", self.program.window, *self.rest)
            return
        # On Wayland a warp of the X pointer leaves the shell's own pointer where it was, and
        # XWayland then hands the next click to whatever lies under the warped one.
        origin = e2e.client_geometry(self.program.window)
        if origin is not None:
            self.pointer_to(origin[0] + self.rest[0], origin[1] + self.rest[1])

    def shell_pointer(self):
        state = self.desktop.state()
        return (state[3], state[4]) if state else None

    def pointer_to(self, x, y):
        """The pointer taken to (x, y) on the screen until the shell and the X server the
        program draws on both report it there. The shell knows of a move as soon as the
        move arrives, but a click goes to the window beneath the pointer only once the shell
        has passed the move on to it: on Wayland, a click sent at once went to the window
        the pointer had left. On X11 through XTEST, on Wayland by relative moves (the
        remote-desktop session has no absolute moves without a screen cast). XWayland learns
        where the pointer is only from a move the shell passes on, and xdotool's clicks warp
        XWayland's pointer alone: with the shell's pointer already in place, it is moved a
        pixel away and back."""
        def there():
            now = self.shell_pointer()
            if now == (x, y):
                if e2e.pointer_position() == (x, y):
                    return True
                if self.keyboard is not None:
                    self.keyboard.move(1, 0)
                return False
            if self.keyboard is None:
                e2e.xdotool("mousemove", x, y)
            elif now is not None:
                self.keyboard.move(x - now[0], y - now[1])
            return False
        return eventually(there, 10)

    def press(self, combination):
        if self.keyboard is not None:
            self.keyboard.press(combination)
        else:
            e2e.xdotool("key", combination)

    def act(self, action):
        kind, what = action
        if kind == "keys":
            for combination in what:
                self.press(combination)
        elif kind == "pointer":
            for x, y in what:
                e2e.xdotool("mousemove", x, y)
                time.sleep(0.1)  # the pointer rests in the corner as a hand would
            self.park()
        elif kind == "title":
            frame = e2e.frame_rect(self.program.window)
            e2e.xdotool("mousemove", frame[0] + frame[2] // 2, frame[1] + 8)
            e2e.xdotool("click", "--repeat", 2 if what == 1 else 1, what)
            self.park()
        elif kind == "notify":
            # Through the shell's own notification service, for an installed application.
            self.desktop.run(
                "gdbus", "call", "--session", "--dest", "org.gtk.Notifications",
                "--object-path", "/org/gtk/Notifications", "--method",
                "org.gtk.Notifications.AddNotification", "org.gnome.Screenshot",
                f"velmora-{what}", f"{{'title': <'Сообщение'>, 'body': <'Текст поверх "
                f"теста'>, 'priority': <'{what}'>}}", check_rc=True)

    def holding(self, layout):
        state = self.desktop.state()
        return state is not None and state[0] and not state[1] and state[2] == layout

    def workspace(self):
        return e2e.run("xprop", "-root", "_NET_CURRENT_DESKTOP", check_rc=False)

    def unchanged(self, name, before, layout, workspace):
        """Nothing of the shell shows over the watch (unless no picture is given), and the
        test is as it was."""
        self.desktop.state()  # a round trip: the shell has taken the input sent before
        deadline = time.monotonic() + WATCH_SECONDS
        pictures = 0
        while before is not None:
            now = self.screen()
            pictures += 1
            if now != before:
                keep_picture(self.picture, name)
                keep_picture(self.settled, f"{name} (before)")
                check(False, f"{self.desktop.kind}: {name}: something else showed on the "
                             f"screen (picture {pictures} of the watch, {differing(before, now)})")
                break
            if time.monotonic() >= deadline:
                break
        check(self.workspace() == workspace, f"{self.desktop.kind}: {name}: the workspace "
                                             f"stays ({self.workspace()})")
        check(self.focused(), f"{self.desktop.kind}: {name}: the test keeps the focus "
                              f"(active {e2e.run('xdotool', 'getactivewindow', check_rc=False)})")
        check(shell.maximised_with_title_bar(self.program.window, self.desktop.first_monitor()),
              f"{self.desktop.kind}: {name}: the test stays maximised "
              f"(frame {e2e.frame_rect(self.program.window)})")
        check(self.holding(layout), f"{self.desktop.kind}: {name}: the extension still holds, "
                                    f"the top bar hidden and the layout {layout} "
                                    f"(state {self.desktop.state()})")


def keep_picture(path, name):
    """Keeps a differing picture beside the test's output, named by its row."""
    keep = os.environ.get("VELMORA_SCREENS_DIR")
    if keep and os.path.exists(path):
        os.makedirs(keep, exist_ok=True)
        safe = "".join(c if c.isalnum() else "-" for c in name)
        with open(path, "rb") as src, open(os.path.join(keep, f"hold-{safe}.png"), "wb") as dst:
            dst.write(src.read())


def mid_run(desktop, args, env):
    """The program started, signed in and the subject entered: the first pair on screen."""
    program = shell.Program(args.program, env)
    check(eventually(lambda: shell.maximised_with_title_bar(program.window,
                                                            desktop.first_monitor())),
          f"{desktop.kind}: the window is maximised on its monitor "
          f"(frame {e2e.frame_rect(program.window)})")
    try:
        return reach_first_pair(desktop, program)
    except Exception as error:
        check(False, f"{desktop.kind}: the run to the first pair broke down: {error}")
        program.process.kill()
        return None


def own_window(name, pid):
    """A shown window of the program's by its title (not the separate title-bar window that
    mutter 48 gives an X11 window, which bears the same title)."""
    out = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                          "--name", f"^{name}$"], capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def placed(window):
    """A window's place once the window manager has put it there: two readings alike."""
    readings = []

    def settled():
        readings.append(e2e.client_geometry(window))
        return readings[-1] if len(readings) > 1 and readings[-1] == readings[-2] else None
    return e2e.wait_until(settled, 5, 0.1)


def click_until(window, x, y, done, what):
    """A click on a control until it has done its part: one sent while the window is still
    being mapped or focused can go astray. Sent again only while the control's window is still
    shown; once it has gone the click was taken, and what it does is waited for, generously:
    under load, GNOME Shell starting beside a shell drawing two monitors took seconds to show
    the next window, and a click sent again then lands on whatever lies beneath."""
    for _ in range(3):
        e2e.click(window, x, y)
        if eventually(lambda: done() or not e2e.viewable(window), 3):
            if eventually(done, 20):
                return
            break
    raise RuntimeError(f"{what} did not take the click")


def centred_across(geometry, monitor):
    """Whether a window lies within a monitor, centred across it."""
    if geometry is None:
        return False
    x, _, width, _ = geometry
    left, _, across, _ = monitor
    return left <= x and x + width <= left + across and abs(2 * (x - left) + width - across) <= 2


def open_about_and_ok(program, monitor):
    """"О программе", the window menu's last entry, and the About box's OK, each clicked once
    it is in place: keys sent the moment a menu maps can arrive before it holds the keyboard.
    Gives where the About box was once centred across the test's monitor, or where it stayed:
    the program centres it again once the window manager has framed it, which on a busy
    machine is after the box has first stood still where the window manager put it."""
    before = e2e.visible_windows(program.process.pid)
    # Clicked once the window has the focus: while the shell's start-up overview is closing it
    # may still hold the pointer, and a click then reaches nothing (seen beside a CPU hog). A
    # click that opened nothing in a generous while is sent once more: nothing was open for
    # it to close.
    eventually(lambda: e2e.active_window() == program.window, 15)

    # The menu is told from the program's other new windows as the one that stands for the
    # test's: on two monitors the program may meanwhile put up a new cover for the other one,
    # as it follows the shell's changes to the monitors (seen once, the cover then taken for
    # the menu and clicked in vain).
    def new_menu():
        return next((window for window in e2e.visible_windows(program.process.pid) - before
                     if e2e.transient_for(window) == int(program.window)), None)
    for _ in range(2):
        e2e.click(program.window, *program.at("background"), button=3)
        menu = e2e.wait_until(new_menu, 10)
        if menu:
            break
    geometry = placed(menu) if menu else None
    if geometry is None:
        raise RuntimeError("the window menu did not open "
                           f"(the active window {e2e.active_window()}, the test's {program.window})")
    click_until(menu, geometry[2] // 2, geometry[3] - 8,
                lambda: own_window("About", program.process.pid), "the menu's last entry")
    about = own_window("About", program.process.pid)
    geometry = placed(about)
    if eventually(lambda: centred_across(e2e.client_geometry(about), monitor), 5):
        geometry = e2e.client_geometry(about) or geometry
    click_until(about, geometry[2] // 2, geometry[3] - 20,  # OK, along the bottom
                lambda: about not in e2e.visible_windows(program.process.pid), "OK")
    return geometry


def reach_first_pair(desktop, program):
    check(eventually(lambda: desktop.state() is not None and desktop.state()[2] == "us"),
          f"{desktop.kind}: the layout is us at sign-in")
    program.about = open_about_and_ok(program, desktop.first_monitor())
    check(eventually(lambda: desktop.state() is not None and desktop.state()[2] == "ru"),
          f"{desktop.kind}: the layout is ru at subject entry")
    program.enter_subject()
    e2e.click(program.window, *program.at("bbStart"))
    first = eventually(lambda: not e2e.start_button_drawn(program.window), 5)
    check(first, f"{desktop.kind}: the first statement pair is on screen")
    return program if first else None


def settle(held):
    """The screen as the subject sees it once nothing moves: two pictures alike."""
    held.park()
    last = held.screen()
    for _ in range(20):
        now = held.screen()
        if now == last and now is not None:
            break
        last = now
    # Kept for a failure's pair of pictures: what the row compares against.
    if os.path.exists(held.picture):
        shutil.copyfile(held.picture, held.settled)
    return last


# The shell's own name for its lock screen; "org.gnome.ScreenSaver" is a small service started
# on demand that only passes calls on to it.
SHIELD = "org.gnome.Shell.ScreenShield"


def lock_and_unlock(held, before, layout, workspace):
    name = f"{held.desktop.kind}: lock and unlock"
    saver = ["gdbus", "call", "--session", "--dest", SHIELD, "--object-path",
             "/org/gnome/ScreenSaver", "--method"]
    held.desktop.run(*saver, "org.gnome.ScreenSaver.Lock", check_rc=True)
    check(eventually(lambda: "true" in held.desktop.run(
        *saver, "org.gnome.ScreenSaver.GetActive"), 10), f"{name}: the screen locks")
    held.desktop.run(*saver, "org.gnome.ScreenSaver.SetActive", "false", check_rc=True)
    unlocked = time.monotonic()
    check(eventually(lambda: "false" in held.desktop.run(
        *saver, "org.gnome.ScreenSaver.GetActive"), 10), f"{name}: the screen unlocks")
    back = eventually(lambda: held.holding(layout), 1.0)
    check(back, f"{name}: the hold is back within a second of unlocking, the layout {layout} "
                f"(state {held.desktop.state()}, {time.monotonic() - unlocked:.2f} s)")
    # The lock screen's own animation ends first: a generous wait for the same picture.
    check(eventually(lambda: held.screen() == before, 10),
          f"{name}: the test is shown again as it was")
    held.unchanged("after unlocking", before, layout, workspace)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop", required=True, choices=["gnome-x11", "gnome-wayland"])
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--extension", required=True)
    args = parser.parse_args()
    e2e.PROBE[0] = args.probe
    missing = shell.missing_programs(args.desktop) + [
        p for p in ("gnome-screenshot", "xdotool") if shell.shutil.which(p) is None]
    if missing:
        print(f"e2e_hold_gnome: SKIP: not installed: {', '.join(missing)}")
        return shell.SKIP
    desktop = Desktop(args.desktop, args.extension)
    keyboard = None
    try:
        desktop.up()
        os.environ.update({k: desktop.env[k] for k in ("DISPLAY", "XAUTHORITY")
                           if k in desktop.env})
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", VELMORA_RUN_DIR=desktop.work,
                   XDG_CONFIG_DIRS=os.path.join(desktop.work, "xdg"),
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", ""))
        session = "wayland" if args.desktop == "gnome-wayland" else "x11"
        if session == "wayland":
            keyboard = RemoteInput(desktop.env)
        program = mid_run(desktop, args, env)
        if program is None:
            raise shell.Broken("the test could not be brought to its first pair")
        held = Held(desktop, program, keyboard)
        layout, workspace = "ru", held.workspace()
        for name, action, sessions, *outcome in ROWS:
            if session not in sessions:
                continue
            before = settle(held)
            started = time.monotonic()
            try:
                held.act(action)
                if outcome:
                    settle(held)
                    before = None
                held.unchanged(name, before, layout, workspace)
            except Exception as error:  # one row's breakdown is a failure, not the end
                check(False, f"{args.desktop}: {name} broke down: {error}")
            print(f"{args.desktop}: {name} took {time.monotonic() - started:.1f} s", flush=True)
        if desktop.has_name(SHIELD):
            try:
                lock_and_unlock(held, settle(held), layout, workspace)
            except Exception as error:
                check(False, f"{args.desktop}: lock and unlock broke down: {error}")
        else:
            # GNOME Shell offers its lock screen only where logind's seat folder exists (a
            # root of the tests' own may have none) and a display manager answers.
            print(f"{args.desktop}: lock and unlock: not run, the shell has no lock screen here",
                  flush=True)
        program.process.terminate()
        check(program.wait_exit() == 0, f"{args.desktop}: the program ends cleanly")
        check(eventually(lambda: desktop.state() is not None and not desktop.state()[0], 5),
              f"{args.desktop}: the hold is let go at the end")
    except shell.Skip as reason:
        print(f"e2e_hold_gnome: SKIP: {reason}")
        return shell.SKIP
    except shell.Broken as reason:
        check(False, f"{args.desktop}: {reason}")
    finally:
        if keyboard is not None:
            keyboard.close()
        desktop.down()
    total = len(e2e.failures)
    print(f"e2e hold {args.desktop}: {'FAILED' if total else 'passed'} ({total} failed checks)")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
