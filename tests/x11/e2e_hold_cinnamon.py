#!/usr/bin/env python3
"""The hold on Cinnamon, tried as a subject would, mid-run (a statement pair on screen), on a
Cinnamon of e2e_shell.py's with the Velmora extension enabled. Each row sends a key
combination of the shell's or the window manager's, then checks from outside that the test is
still the only thing shown and focused: the shell's own state (no modal dialog, menu, Expo,
Scale or Looking Glass; the first workspace), the focused window, the window maximised and not
hidden, the panel off the screen, the layout unchanged, no screenshot saved. Then the screen is
locked and unlocked through Cinnamon's own screen saver (its lock screen sets a layout of its
own for the password), after which the layout the program set must be back within a second; a
notification, normal and urgent, is held back until the program ends, and the extension's hold
is seen to end with the program.

Exits 77 (skipped) when Cinnamon is not installed or cannot start here.
"""

import argparse
import json
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_run as e2e  # noqa: E402
import e2e_shell as shell  # noqa: E402  (the desktop, the program and the readings)
from e2e_run import check, eventually  # noqa: E402

# What the subject presses, and what each opened before the extension held it back.
KEY_ROWS = [
    ("alt+F2", "the run dialog"),
    ("ctrl+alt+Delete", "the log-out dialog"),
    ("ctrl+alt+Right", "the next workspace"),
    ("ctrl+alt+Left", "the previous workspace"),
    ("alt+space", "the window menu"),
    ("super+d", "the desktop shown"),
    ("super", "the application menu"),
    ("alt+F1", "Expo"),
    ("ctrl+alt+Up", "Expo"),
    ("ctrl+alt+Down", "Scale"),
    ("super+l", "Looking Glass"),
    ("Print", "a screenshot saved"),
    ("alt+F9", "the window minimised"),
]

SHELL_STATE = ("JSON.stringify({modal: Main.modalCount, expo: Main.expo.visible, "
               "overview: Main.overview.visible, "
               "workspace: global.workspace_manager.get_active_workspace_index(), "
               "banner: Main.messageTray._notificationState, "
               "queued: Main.messageTray._notificationQueue.length})")


def shell_state(desktop):
    out = desktop.run("gdbus", "call", "--session", "--dest", "org.Cinnamon", "--object-path",
                      "/org/Cinnamon", "--method", "org.Cinnamon.Eval", SHELL_STATE)
    # (true, '"{\\"modal\\":0,...}"')
    try:
        text = out.split(",", 1)[1].strip()[1:-2]
        return json.loads(json.loads(text.encode().decode("unicode_escape")))
    except (IndexError, ValueError):
        return None


def saved_pictures(desktop):
    found = []
    for folder, _, files in os.walk(desktop.env["HOME"]):
        found += [os.path.join(folder, f) for f in files if f.lower().endswith(".png")]
    return sorted(found)


def notify(desktop, summary, urgency):
    desktop.run("gdbus", "call", "--session", "--dest", "org.freedesktop.Notifications",
                "--object-path", "/org/freedesktop/Notifications", "--method",
                "org.freedesktop.Notifications.Notify", "velmora-test", "0", "", summary,
                "body", "[]", f"{{'urgency': <byte {urgency}>}}", "5000")


SAVER = ["gdbus", "call", "--session", "--dest", "org.cinnamon.ScreenSaver", "--object-path",
         "/org/cinnamon/ScreenSaver", "--method"]


def saver_active(desktop):
    return "true" in desktop.run(*SAVER, "org.cinnamon.ScreenSaver.GetActive")


def name_owned(desktop, name):
    return "true" in desktop.run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                 "--object-path", "/org/freedesktop/DBus", "--method",
                                 "org.freedesktop.DBus.NameHasOwner", name)


def lock_and_unlock(desktop, program, screen, probe, layout):
    """Locks through Cinnamon's saver and unlocks through its SetActive(false), which ends the
    lock screen without the password."""
    name = "lock and unlock"
    # With no accounts service on the test's system bus the saver's unlock dialog reads the
    # face picture from the home folder, and can fail before it is drawn where there is none.
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources",
                             "icons", "velmora-48.png"), os.path.join(desktop.env["HOME"], ".face"))
    # The saver locks the group its password entry last used (kept in its settings; -1 keeps
    # the current one): the first, as a station whose operator last unlocked in English.
    desktop.gsettings("set", "org.cinnamon.desktop.screensaver", "layout-group", "0")
    # Started here rather than by the bus, whose activation environment has no display.
    desktop.start(["cinnamon-screensaver"], "saver.log")
    # Generous limits: a Python program that starts and fades in, on a loaded machine too.
    up = eventually(lambda: name_owned(desktop, "org.cinnamon.ScreenSaver"), 30)
    check(up, f"{name}: the saver is on the session bus")
    if not up:
        return
    # Answered once the lock screen is up; read back below in any case.
    desktop.run(*SAVER, "org.cinnamon.ScreenSaver.Lock", "", "--timeout", "25")
    check(eventually(lambda: saver_active(desktop), 30), f"{name}: the screen locks")
    # The lock screen's password entry, made as it locks, sets a layout of its own. No key is
    # sent: without an accounts service this saver takes any key for an unlock.
    locked_with = e2e.wait_until(lambda: probe.layout() != layout and probe.layout(), 10)
    check(locked_with == "us", f"{name}: the lock screen sets its own layout ({locked_with})")
    desktop.run(*SAVER, "org.cinnamon.ScreenSaver.SetActive", "false", check_rc=True)
    check(eventually(lambda: not saver_active(desktop), 30), f"{name}: the screen unlocks")
    unlocked = time.monotonic()
    back = eventually(lambda: probe.layout() == layout, 1.0)
    check(back, f"{name}: the layout is {layout} again within a second of unlocking (locked "
                f"with {locked_with}, now {probe.layout()}, {time.monotonic() - unlocked:.2f} s)")
    # The saver's window fades out and gives the focus back: a generous wait for the test, and
    # for a screen without the saver's last frames, which may read as a panel.
    eventually(lambda: e2e.active_window() == program.window, 10)
    eventually(lambda: not screen.panel_shown(), 10)
    wrong = only_the_test(desktop, program, screen, probe, layout)
    check(not wrong, f"{name}: the test is still all there is"
          + (f": {'; '.join(wrong)}" if wrong else ""))


def only_the_test(desktop, program, screen, probe, layout):
    """What must hold after every row: a list of what does not."""
    wrong = []
    state = shell_state(desktop)
    if state is None:
        wrong.append("the shell does not answer")
    else:
        if state["modal"] or state["expo"] or state["overview"]:
            wrong.append(f"the shell shows something modal ({state})")
        if state["workspace"] != 0:
            wrong.append(f"on workspace {state['workspace']}")
    if e2e.run("xdotool", "getactivewindow", check_rc=False) != program.window:
        wrong.append("the test has lost the focus")
    if not shell.maximised_with_title_bar(program.window):
        wrong.append("the window is no longer maximised")
    if "HIDDEN" in e2e.run("xprop", "-id", program.window, "_NET_WM_STATE", check_rc=False):
        wrong.append("the window is minimised")
    held = desktop.state()
    if screen.panel_shown() or held is None or not held[0] or held[1]:
        wrong.append(f"the panel is back or the hold has gone ({held})")
    if probe.layout() != layout:
        wrong.append(f"the layout is {probe.layout()}, not {layout}")
    return wrong


def mid_run(desktop, args, env, screen, probe):
    program = shell.Program(args.program, env)
    check(eventually(lambda: not screen.panel_shown()), "the panel is off the screen")
    program.open_about_and_ok()
    time.sleep(0.5)  # Cinnamon fades the About box out, holding the focus meanwhile
    program.enter_subject()
    check(eventually(lambda: e2e.start_button_drawn(program.window), 5), "the test is ready")
    e2e.click(program.window, *program.at("bbStart"))
    check(eventually(lambda: not e2e.start_button_drawn(program.window), 5),
          "a statement pair is on screen")
    layout = probe.layout()
    pictures = saved_pictures(desktop)
    for keys, opened in KEY_ROWS:
        e2e.key(keys)
        time.sleep(0.7)  # whatever the binding opens is up well within this
        wrong = only_the_test(desktop, program, screen, probe, layout)
        if saved_pictures(desktop) != pictures:
            wrong.append("a screenshot was saved")
        check(not wrong, f"{keys} ({opened} before): the test is still all there is"
              + (f": {'; '.join(wrong)}" if wrong else ""))
        if wrong:  # put right for the next row
            e2e.key("Escape")
            e2e.xdotool("windowactivate", program.window)
            time.sleep(0.5)
    if shutil.which("cinnamon-screensaver"):
        lock_and_unlock(desktop, program, screen, probe, layout)
    else:
        print("e2e_hold_cinnamon: lock and unlock not run: cinnamon-screensaver not installed")
    for urgency, name in ((1, "normal"), (2, "urgent")):
        notify(desktop, f"velmora {name}", urgency)
        time.sleep(1.0)
        state = shell_state(desktop)
        check(state is not None and state["banner"] == 0 and state["queued"] >= 1,
              f"a {name} notification is held back while the test runs ({state})")
    program.close_from_menu()
    check(program.wait_exit() == 0, "the program ends from its window menu")
    check(eventually(lambda: (shell_state(desktop) or {}).get("queued", 1) < 2, 5),
          f"the held notifications are shown after the end ({shell_state(desktop)})")
    check(eventually(screen.panel_shown, 5), "the panel is back after the end")
    held = desktop.state()
    check(held is not None and not held[0], f"the extension holds nothing after the end ({held})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--extension", required=True)
    args = parser.parse_args()
    e2e.PROBE[0] = args.probe
    missing = [p for p in ("cinnamon", "dbus-daemon", "gsettings", "gdbus", "Xvfb")
               if shutil.which(p) is None]
    if missing:
        print(f"e2e_hold_cinnamon: SKIP: not installed: {', '.join(missing)}")
        return shell.SKIP
    desktop = shell.Desktop("cinnamon", args.extension)
    try:
        desktop.up()
        os.environ["DISPLAY"] = desktop.env["DISPLAY"]
        env = dict(desktop.env, QT_QPA_PLATFORM="xcb", VELMORA_RUN_DIR=desktop.work,
                   XDG_CONFIG_DIRS=os.path.join(desktop.work, "xdg"),
                   ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", ""))
        mid_run(desktop, args, env, shell.Screen(desktop, args.probe),
                shell.Probe(desktop, args.probe))
    except shell.Skip as reason:
        print(f"e2e_hold_cinnamon: SKIP: {reason}")
        return shell.SKIP
    finally:
        desktop.down()
    total = len(e2e.failures)
    print(f"e2e_hold_cinnamon: {'FAILED' if total else 'passed'} ({total} failed checks)")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
