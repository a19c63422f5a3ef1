#!/usr/bin/env python3
"""The hold over two monitors on a held GNOME Shell, from outside, mid-run (a statement pair on
screen): on Wayland (headless, two virtual monitors side by side, the program through Xwayland)
or on X11 (Xorg's dummy driver with two outputs side by side):

- the test is maximised on the primary (left) monitor and the other one is covered by a window
  of ours in the design's background colour, in the shell's own picture of the screen;
- the About box opened before the test was centred on the test's monitor;
- a click, a right click (the shell's background menu) and keys with the pointer on the other
  monitor, and Super+Shift+Right, change nothing: the picture is the same, the test keeps the
  focus and stays maximised on its monitor, the hold and the layout stay;
- at the finish the pointer is parked on the test's monitor; after the end the cover has gone
  and the hold is let go.

The desktop is started as e2e_shell.py starts it, with a second monitor.
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_hold_gnome as hold  # noqa: E402
import e2e_run as e2e  # noqa: E402
import e2e_shell as shell  # noqa: E402
from e2e_run import check, eventually  # noqa: E402

MONITOR = (1280, 1024)


def keys(*names):
    return ("keys", names)


def click(button):
    return ("click", button)


# What the subject tries with the pointer over on the other monitor, and then from the keyboard.
ROWS = [
    ("a click on the other monitor", click(1)),
    ("a right click on the other monitor (the background menu)", click(3)),
    ("keys typed with the pointer on the other monitor", keys("x", "t", "e", "r", "m", "Return")),
    ("window to the right monitor (Super+Shift+Right)", keys("super+shift+Right")),
]


def press_button(held, button):
    if held.keyboard is None:
        e2e.xdotool("click", button)
    else:
        held.keyboard.click(button)


def other_monitor_colours(held):
    """The colours of the other monitor's pixels along three rows of the shell's picture, and
    the test's background beside its left edge."""
    if held.screen() is None:
        return None, set()
    background = shell.png_row(held.picture, MONITOR[1] // 2)[5]
    seen = set()
    for y in (5, MONITOR[1] // 2, MONITOR[1] - 5):
        seen.update(shell.png_row(held.picture, y)[MONITOR[0]:])
    return background, seen


def covered(held, cover):
    background, seen = other_monitor_colours(held)
    return cover is not None and e2e.viewable(cover) and seen == {background}


def cover_window(program):
    for window in e2e.visible_windows(program.process.pid) - {program.window}:
        if e2e.client_geometry(window) == (MONITOR[0], 0, *MONITOR):
            return window
    return None


def mid_run_rows(held, layout, workspace):
    program = held.program
    cover = e2e.wait_until(lambda: cover_window(program), 10)
    check(cover is not None, f"a window of ours covers the whole other monitor "
          f"({[e2e.client_geometry(w) for w in e2e.visible_windows(program.process.pid)]})")
    check(eventually(lambda: covered(held, cover), 10),
          f"the other monitor shows only the test's background ({other_monitor_colours(held)})")
    check(hold.centred_across(program.about, held.desktop.first_monitor()),
          f"the About box was centred on the test's monitor ({program.about})")
    other = (MONITOR[0] + MONITOR[0] // 2, MONITOR[1] // 2)
    for name, (kind, what) in ROWS:
        before = hold.settle(held)
        # (The pointer is not in the shell's pictures: moved after the picture, it changes
        # nothing in them.)
        check(held.pointer_to(*other), f"{name}: the pointer is on the other monitor "
                                          f"({held.shell_pointer()})")
        if kind == "click":
            press_button(held, what)
        else:
            for combination in what:
                held.press(combination)
        held.unchanged(name, before, layout, workspace)
        check(covered(held, cover), f"{name}: the other monitor is still covered")
    return cover


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--desktop", required=True, choices=["gnome-x11", "gnome-wayland"])
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--extension", required=True)
    args = parser.parse_args()
    e2e.PROBE[0] = args.probe
    needed = ["gnome-screenshot", "xdotool"] + (["Xorg", "xrandr"] if args.desktop == "gnome-x11"
                                                 else [])
    missing = shell.missing_programs(args.desktop) + [
        p for p in needed if shell.shutil.which(p) is None]
    if missing:
        print(f"e2e_monitors_gnome: SKIP: not installed: {', '.join(missing)}")
        return shell.SKIP
    size = "x".join(map(str, MONITOR))
    desktop = hold.Desktop(args.desktop, args.extension, monitors=(size, size))
    keyboard = None
    try:
        desktop.up()
        os.environ.update({k: desktop.env[k] for k in ("DISPLAY", "XAUTHORITY")
                           if k in desktop.env})
        check(e2e.screen_size() == (2 * MONITOR[0], MONITOR[1]),
              f"the shell shows two monitors side by side (screen {e2e.screen_size()})")
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", VELMORA_RUN_DIR=desktop.work,
                   XDG_CONFIG_DIRS=os.path.join(desktop.work, "xdg"),
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", ""))
        if args.desktop == "gnome-wayland":
            keyboard = hold.RemoteInput(desktop.env)
        program = hold.mid_run(desktop, args, env)
        if program is None:
            raise shell.Broken("the test could not be brought to its first pair")
        held = hold.Held(desktop, program, keyboard)
        cover = mid_run_rows(held, "ru", held.workspace())
        started = time.monotonic()
        program.rate_all(started=True)
        print(f"the rest of the run took {time.monotonic() - started:.1f} s", flush=True)
        check(eventually(lambda: held.shell_pointer() == (0, 0), 10),
              f"at the finish the pointer is parked on the test's monitor ({held.shell_pointer()})")
        program.process.terminate()
        check(program.wait_exit() == 0, "the program ends cleanly")
        check(cover is None or eventually(lambda: not e2e.viewable(cover), 5),
              "the cover has gone with the program")
        check(eventually(lambda: desktop.state() is not None and not desktop.state()[0], 5),
              "the hold is let go at the end")
    except shell.Skip as reason:
        print(f"e2e_monitors_gnome: SKIP: {reason}")
        return shell.SKIP
    except shell.Broken as reason:
        check(False, str(reason))
    finally:
        if keyboard is not None:
            keyboard.close()
        for process in shell.Program.running:
            if process.poll() is None:
                process.kill()
                process.wait(10)
        desktop.down()
    total = len(e2e.failures)
    print(f"e2e_monitors_gnome: {'FAILED' if total else 'passed'} ({total} failed checks)")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
