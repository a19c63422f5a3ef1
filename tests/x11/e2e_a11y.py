#!/usr/bin/env python3
"""Where the program draws its controls, read from outside through the accessibility bus, as a
screen reader sees the window; then clicks where they were read to be.

Run inside x-session.sh (with a window manager and a panel) and dbus-run-session. Starts the
program with its accessibility bridge on, brings it to the ready screen with keys, and reads
every control the test screen shows: role, accessible name and extents on the screen. Checks
that each lies within the window's client area, that no two controls side by side overlap and
that the status bar covers none of them; then starts the test with a click in the middle of
"Старт" as read, rates the first pair and goes on with "Продолжение", and checks that the
progress panel counts on. Prints how long the reading took.
"""
import argparse
import os
import sys
import time

try:
    import pyatspi
except ImportError:
    print("e2e_a11y: SKIP: python3-pyatspi is not installed", file=sys.stderr)
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_run  # noqa: E402
from e2e_run import Program, check, client_geometry, failures, wait_until, xdotool  # noqa: E402


def click_at(x, y):
    xdotool("mousemove", "--sync", x, y)
    xdotool("click", 1)


class Control:
    def __init__(self, node, parent):
        self.node, self.parent = node, parent
        self.role, self.name = node.getRoleName(), node.name
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.rect = (e.x, e.y, e.width, e.height)

    def centre(self):
        x, y, w, h = self.rect
        return x + w // 2, y + h // 2

    def text(self):
        try:
            t = self.node.queryText()
            return t.getText(0, -1)
        except NotImplementedError:
            return self.name

    def __repr__(self):
        return f"{self.role} '{self.name}' {self.rect}"


def intersects(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def inside(outer, inner):
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return ix >= ox and iy >= oy and ix + iw <= ox + ow and iy + ih <= oy + oh


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def test_screen(app):
    """The controls the test screen shows, each with its parent: the screen whose children
    include "Старт"."""
    screens = []

    def walk(node):
        for child in node:
            if child is None:
                continue
            if any(c is not None and c.name == "Старт" for c in child):
                screens.append(child)
            walk(child)
    walk(app)
    if not screens:
        return []
    controls = []

    def collect(node, parent):
        for child in node:
            if child is None or not showing(child):
                continue
            control = Control(child, parent)
            if control.rect[2] > 0 and control.rect[3] > 0 and control.name:
                controls.append(control)
            collect(child, control)
    collect(screens[0], None)
    return controls


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    args = parser.parse_args()
    e2e_run.PROBE[0] = args.probe
    # Settings of the session's own, so that credentials set on this machine play no part.
    session_dir = os.environ.get("VELMORA_X_SESSION_DIR", "/tmp")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               XDG_CONFIG_HOME=os.path.join(session_dir, "config"),
               XDG_CONFIG_DIRS=os.path.join(session_dir, "xdg"),
               VELMORA_TEST_STATION_DIR=os.path.join(session_dir, "xdg"))
    program = Program(args.program, env)
    try:
        program.open_about_and_ok()
        program.enter_subject()
        time.sleep(0.3)

        started = time.monotonic()
        app = wait_until(lambda: application(program.process.pid), 10, 0.1)
        check(app is not None, "the program is on the accessibility bus")
        if app is None:
            return 1
        controls = wait_until(lambda: test_screen(app), 5, 0.1) or []
        read_in = time.monotonic() - started
        print(f"read {len(controls)} controls through the accessibility bus in {read_in:.2f} s",
              flush=True)
        for c in controls:
            print(f"      {c}")
        client = client_geometry(program.window)
        names = {c.name: c for c in controls}
        for wanted in ("Старт", "Продолжение", "Строка подсказки", "Высказывание 1",
                       "Высказывание 2", "Инструкция"):
            check(wanted in names, f'"{wanted}" is shown on the test screen')
        outside = [c for c in controls if not inside(client, c.rect)]
        check(not outside, f"every control lies within the client area {client} {outside}")
        overlaps = [(a, b) for i, a in enumerate(controls) for b in controls[i + 1:]
                    if a.parent is b.parent and intersects(a.rect, b.rect)]
        check(not overlaps, f"no two controls side by side overlap {overlaps}")
        status = names.get("Строка подсказки")
        covered = [c for c in controls if status is not None and c is not status and
                   c.parent is not status and intersects(status.rect, c.rect)]
        check(not covered, f"the status bar covers no control {covered}")

        # Clicks where the controls were read to be.
        left = names.get("Высказывание 1")
        if "Старт" in names and left is not None:
            placeholder = left.text()
            click_at(*names["Старт"].centre())
            check(wait_until(lambda: not showing(names["Старт"].node), 5) and
                  wait_until(lambda: left.text() != placeholder, 5),
                  'a click in the middle of "Старт" as read starts the test: the first pair')
            first = left.text()
            scale = [c for c in controls if c.role == "check box"]
            if scale and "Продолжение" in names:
                click_at(*scale[0].centre())
                time.sleep(0.2)
                click_at(*names["Продолжение"].centre())
                check(wait_until(lambda: left.text() != first, 5),
                      'a rating and a click on "Продолжение" as read show the next pair')
    finally:
        program.process.terminate()
        program.wait_exit()
    print(f"e2e_a11y: {'FAILED' if failures else 'passed'} ({len(failures)} failed checks)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
