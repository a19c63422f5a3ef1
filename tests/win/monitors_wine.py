#!/usr/bin/env python3
"""The packaged Windows program under wine on a station of two monitors, driven from outside.

Run inside `x-session.sh --screen 2560x1024 --outputs 2 --wm` (two RandR outputs: wine makes a
monitor of each, but only outside a desktop of its own) and `with-wine.sh` with
VELMORA_WINE_DESKTOP=none. Checks: wine reports the two monitors; the test opens maximised on
the primary one and a window of ours covers the other for the run; a click and keys there leave
the test in front and nothing else shown there; the About box opens centred on the test's
monitor; a whole run parks the pointer on it; Alt+F4 ends the program and takes the cover with
it.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_wine import Inspector, Program, key, wait_until  # noqa: E402
from harness import check, failures  # noqa: E402

FIRST, SECOND = (0, 0, 1280, 1024), (1280, 0, 2560, 1024)


def rect(text):
    """L,T,R,B as numbers, or None."""
    parts = text.split(",")
    return tuple(int(v) for v in parts) if len(parts) == 4 else None


def ours(answer):
    """Whether the inspector's "at" answer names a window of the program's."""
    return answer.split(" ", 1)[0] == "ours"


def centre_on(r, monitor):
    return r is not None and monitor[0] <= (r[0] + r[2]) // 2 < monitor[2] and \
        monitor[1] <= (r[1] + r[3]) // 2 < monitor[3]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--inspector", required=True)
    parser.add_argument("--dll-dirs", default="", help="DLL folders, for the inspector only")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="velmora-monitors-")
    env = dict(os.environ)
    env.pop("WINEPATH", None)
    inspector = program = None
    try:
        with zipfile.ZipFile(args.zip) as z:
            z.extractall(work)
        inspector = Inspector(args.inspector, dict(env, WINEPATH=";".join(
            "Z:" + d for d in args.dll_dirs.split(":") if d)))
        monitors = [rect(m) for m in inspector.ask("monitors").split()]
        check(monitors == [FIRST, SECOND], f"wine reports the two monitors, the left one primary "
                                           f"({monitors})")

        # The pointer on the other monitor, where openbox puts a new window: the test must
        # still end up on the primary one.
        subprocess.run(["xdotool", "mousemove", str(SECOND[0] + 300), str(SECOND[3] // 2)],
                       check=True, timeout=30)
        program = Program(os.path.join(work, "velmora.exe"), env, inspector)
        check(bool(wait_until(lambda: inspector.has(main="maximised"), 60)),
              'a window titled "Velmora" opens maximised')
        on_first = wait_until(lambda: centre_on(rect(inspector.ask("rect Velmora")), FIRST), 10)
        check(bool(on_first), f"the test is on the primary monitor, maximised there "
                              f"({inspector.ask('rect Velmora')}, {inspector.state()})")
        covered = wait_until(lambda: SECOND in [rect(r) for r in inspector.ask("others").split()],
                             10)
        check(bool(covered), f"a window of ours covers the other monitor "
                             f"({inspector.ask('others')})")
        inside = (SECOND[0] + 300, SECOND[3] // 2)
        check(ours(inspector.ask("at %d %d" % inside)),
              f"what is shown on the other monitor is ours ({inspector.ask('at %d %d' % inside)})")

        # The subject takes the pointer over, clicks and types there.
        origin = tuple(int(v) for v in inspector.ask("client").split(","))
        inspector.click(inside[0] - origin[0], inside[1] - origin[1])
        key("x", "t", "e", "r", "m", "Return")
        check(bool(wait_until(lambda: inspector.ask("front") == "Velmora", 5)),
              f"after a click and keys on the other monitor the test is in front "
              f"({inspector.ask('front')!r})")
        check(ours(inspector.ask("at %d %d" % inside)) and inspector.has(main="maximised") and
              not inspector.has(about="shown"),
              "nothing else is shown there, and the test stays as it was")

        # The About box, centred on the test's monitor.
        inspector.ask("activate Velmora")
        # The system menu and its last entry, "О программе", by keys pressed on the Windows side:
        # outside wine's desktop the window manager takes Alt+Space typed on the X side.
        inspector.ask("chord 18 32")  # Alt+Space
        inspector.ask("key 35")  # End
        inspector.ask("key 13")  # Return
        check(bool(wait_until(lambda: inspector.has(about="shown"), 10)), "the About box opens")
        about = rect(inspector.ask("rect About"))
        check(about is not None and abs((about[0] + about[2]) // 2 - 640) <= 2,
              f"the About box is centred on the test's monitor ({about})")
        inspector.ask("activate About")
        key("Return")  # OK is the default button
        check(bool(wait_until(lambda: inspector.has(about="hidden"), 10)), "OK hides the About box")

        # A whole run: at the finish the pointer is parked in the corner of the test's monitor.
        program.rate_all()
        check(bool(wait_until(lambda: inspector.has(pointer="0,0"), 20)),
              f"at the finish the pointer is parked on the test's monitor ({inspector.state()})")
        check(SECOND in [rect(r) for r in inspector.ask("others").split()],
              "the other monitor stays covered to the finish")
        inspector.ask("activate Velmora")
        key("alt+F4")
        check(program.wait_exit() == 0, "Alt+F4 ends the program with exit code 0")
        program = None
        check(bool(wait_until(lambda: not ours(inspector.ask("at %d %d" % inside)), 10)),
              "the cover has gone with it")
    finally:
        if program is not None:
            program.process.kill()
            program.process.wait(10)
        if inspector is not None:
            inspector.close()
        shutil.rmtree(work, ignore_errors=True)
    print(f"monitors_wine: {'FAILED' if failures else 'passed'} ({len(failures)} failed checks)",
          flush=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
