#!/usr/bin/env python3
"""End-to-end run of the packaged Windows program under wine, driven from outside.

Run inside x-session.sh and with-wine.sh. Unpacks the ZIP as an operator would and runs its
velmora.exe with nothing else on the DLL path, in wine's "shell" desktop, which has a taskbar.
Keys come from xdotool on the X side; the Windows side is read, and clicked, by the test's
inspector (`win32_probe serve`). Checks: the ZIP's contents; the window titled "Velmora" and
maximised; the taskbar hidden while the program runs; the About box through the system menu
by keys (Alt+Space, End, Return) and its OK; sign-in and subject entry into the test; a whole
run of 75 pairs to the finish (the pointer parked in the corner); the taskbar back after the
program ends, by Alt+F4 and by the Exit button in later runs; exit code 0 each time; and the
operator tool setting, checking and clearing the credentials. Then the ends Windows gives the
program no say in (taskkill /F, a kill from outside, a crash), each with the taskbar back
within a second, and a second start, which must leave the first locked down and in front.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bmp_to_png import convert  # noqa: E402
import design_geometry  # noqa: E402
from harness import check, failures  # noqa: E402
from harness import wait_until as harness_wait_until  # noqa: E402

SHIPPED = ["velmora.exe", "velmora-guard.exe", "velmora-credentials.exe", "Qt6Core.dll", "Qt6Gui.dll",
           "Qt6Widgets.dll", "libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll",
           "platforms/qwindows.dll",
           "fonts/LiberationSans-Regular.ttf", "fonts/LiberationSerif-Regular.ttf",
           "fonts/LiberationMono-Regular.ttf", "fonts/LICENSE.txt", "translations/qtbase_ru.qm",
           "README.txt", "licenses/Qt.txt", "licenses/LGPL-3.txt", "licenses/GPL-3.txt",
           "licenses/gcc-runtime.txt", "licenses/mingw-w64.txt", "licenses/libsodium.txt"]

# Qt's native Windows style, by its name up to Qt 6.6 (Debian 12) and from Qt 6.7 (Debian 13).
STYLES = ("styles/qwindowsvistastyle.dll", "styles/qmodernwindowsstyle.dll")

# What each shipped executable's resources must say (the version is the build's).
EXECUTABLES = [("velmora.exe", "gui"), ("velmora-guard.exe", "gui"),
               ("velmora-credentials.exe", "console")]


def wait_until(predicate, seconds=20.0, step=0.1):
    # Under wine the harness waits longer, and looks less often, than on X11.
    return harness_wait_until(predicate, seconds, step)


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True, timeout=30)
    time.sleep(0.1)


class Inspector:
    """The Windows-side helper, one command a line."""

    def __init__(self, path, env, shots=None):
        self.shots = shots
        self.process = subprocess.Popen(["wine", path, "serve"], env=env, text=True,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().strip()

    def state(self):
        return dict(part.split("=", 1) for part in self.ask("state").split())

    def has(self, **expected):
        now = self.state()
        return all(now.get(k) == v for k, v in expected.items())

    def shot(self, name):
        """A screenshot into the shots folder, when one is given, to look at."""
        if self.shots:
            bmp = os.path.join(self.shots, name + ".bmp")
            if self.ask("shot Z:" + bmp) == "ok":
                convert(bmp, os.path.join(self.shots, name + ".png"))
                os.remove(bmp)

    def pixel(self, x, y):
        return self.ask(f"pixel {x} {y}")

    def click(self, x, y):
        return self.ask(f"click {x} {y}") == "ok"

    def client_size(self):
        size = self.ask("size")
        return tuple(int(v) for v in size.split(",")) if "," in size else (0, 0)

    def layout(self):
        """Where the controls clicked and watched are drawn in the main window as it is now
        (client coordinates): centres of the buttons, and the regions watched."""
        w, h = self.client_size()
        at = {name: design_geometry.centre(name, w, h) for name in design_geometry.CONTROLS}
        start = design_geometry.rect("bbStart", w, h)
        at["start frame"] = (start[0], start[1] + start[3] // 2)  # its left edge
        at["background"] = design_geometry.rect("background", w, h)[:2]
        at["continue region"] = "region %d %d %d %d" % design_geometry.rect("bbFinish", w, h)
        at["left region"] = "region %d %d %d %d" % design_geometry.rect("meLeft", w, h)
        return at

    def close(self):
        self.process.stdin.close()
        self.process.wait(30)


class Program:
    def __init__(self, exe, env, inspector):
        self.inspector = inspector
        self.process = subprocess.Popen(["wine", exe], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

    def about_by_keys_and_ok(self):
        inspect = self.inspector
        inspect.ask("activate Velmora")
        key("alt+space", "End", "Return")  # the system menu's last entry: "О программе"
        opened = wait_until(lambda: inspect.has(about="shown"), 10)
        check(bool(opened), "the About box opens from the system menu by keys")
        border = inspect.ask("border About")
        check(border == "caption=1 close=1 minimise=0 maximise=0 sizing=0 icon=0",
              f"the About box has a dialog border: a close button only, no icon ({border})")
        inspect.shot("about")
        inspect.ask("activate About")
        time.sleep(0.3)
        key("Return")  # OK is the default button
        check(bool(wait_until(lambda: inspect.has(about="hidden"), 10)), "OK hides the About box")
        time.sleep(0.3)

    def rate_all(self):
        inspect = self.inspector
        # Code and surname-and-initials, then Enter: the test screen with its Start button.
        key("1", "7", "Tab", "4", "2", "Return")
        at = inspect.layout()
        START_FRAME, BACKGROUND = at["start frame"], at["background"]
        CONTINUE, LEFT_STATEMENT = at["continue region"], at["left region"]
        # The test screen is up when its Start button's frame is drawn; Start hides it.
        start_up = wait_until(lambda: inspect.pixel(*START_FRAME) != inspect.pixel(*BACKGROUND))
        check(bool(start_up), "sign-in and subject entry lead to the test screen")
        inspect.shot("test-screen")
        started = False
        for _ in range(5):  # wine may swallow the first click into a freshly shown screen
            inspect.click(*at["bbStart"])
            started = wait_until(
                lambda: inspect.pixel(*START_FRAME) == inspect.pixel(*BACKGROUND), 3)
            if started:
                break
        check(bool(started), "Start begins the test")
        # A rating enables Continue; Continue or Enter shows the next pair, with Continue
        # disabled again. Each input waits for its effect before the next, so that none is lost
        # on a busy machine; repeating one whose effect is late does no harm. (The scale itself
        # is no sign: it changes as the pointer passes over it.)
        disabled = inspect.ask(CONTINUE)

        def until(act, effect):
            for _ in range(3):
                act()
                if wait_until(effect, 5, 0.02):
                    return True
            return False

        lost = 0
        for item in range(1, 76):
            button = at[f"ScaleButton{item % 5 + 1}"]
            lost += not until(lambda: inspect.click(*button),
                              lambda: inspect.ask(CONTINUE) != disabled)
            pair = inspect.ask(LEFT_STATEMENT)
            advanced = (lambda: inspect.has(pointer="0,0")) if item == 75 else (
                lambda: inspect.ask(CONTINUE) == disabled and inspect.ask(LEFT_STATEMENT) != pair)
            if item % 2:
                lost += not until(lambda: key("Return"), advanced)
            else:
                lost += not until(lambda: inspect.click(*at["bbFinish"]), advanced)
            if lost:
                inspect.shot("stuck")
                break  # something is in the way (an error box?): the checks below tell
        check(lost == 0, f"every rating and every Continue/Enter takes effect ({lost} did not)")

    def exit_by_button(self):
        # Wine may swallow the first click into a window just made active again (the About box
        # has only closed); a second click on Exit is harmless, since the first did nothing.
        for _ in range(5):
            self.inspector.click(*self.inspector.layout()["BtnExit"])
            try:
                return self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
        return self.wait_exit(1)

    def wait_exit(self, seconds=20):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.process.kill()
            return None


def taskkill(program, env, inspector):
    subprocess.run(["wine", "taskkill", "/F", "/IM", "velmora.exe"], env=env, timeout=60,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def kill_from_outside(program, env, inspector):
    program.process.kill()  # the wine process is the Windows process: SIGKILL, no warning


def crash(program, env, inspector):
    check(inspector.ask("crash") == "ok", "a crash is started inside the program")


# Ends of the program that run none of its code; the taskbar guard brings the taskbar back.
FORCED_ENDS = [("taskkill /F", taskkill), ("a kill from outside", kill_from_outside),
               ("a crash", crash)]


# Win, Alt+Tab, Alt+Esc and Ctrl+Esc as virtual keys, and Shift as a witness that keys pass.
TASK_CHORDS = ["91", "18 9", "18 27", "17 27"]
VK_SHIFT = "16"


def keys_seen(inspector):
    """The virtual keys that got past the program's hook to the inspector's, for the task-key
    chords followed by Shift: once Shift has been seen, everything before it has too."""
    inspector.ask("seen")
    for chord in TASK_CHORDS + [VK_SHIFT]:
        inspector.ask("chord " + chord)
    seen = []

    def shift_seen():
        seen.extend(inspector.ask("seen").replace("none", "").split())
        return VK_SHIFT in seen
    wait_until(shift_seen, 10)
    return set(seen)


def task_keys(inspector, name, running):
    seen = keys_seen(inspector)
    if running:
        check(VK_SHIFT in seen and not seen & {"91", "9", "27"},
              f"{name}: Win, Alt+Tab, Alt+Esc and Ctrl+Esc go nowhere while the test runs "
              f"(seen {sorted(seen)})")
    else:
        check({"91", "9", "27", VK_SHIFT} <= seen,
              f"{name}: after the end Win, Alt+Tab and Ctrl+Esc reach the system again "
              f"(seen {sorted(seen)})")


def covers_screen(inspector):
    """Whether the main window's frame reaches every edge of the screen."""
    frame = inspector.ask("frame").split()
    if len(frame) != 6:
        return False
    left, top, right, bottom, width, height = map(int, frame)
    return left <= 0 and top <= 0 and right >= width and bottom >= height


def forced_ends(exe, env, inspector):
    for name, end in FORCED_ENDS:
        # A key hook of the inspector's before the program's, which is then asked first.
        inspector.ask("watch")
        program = Program(exe, env, inspector)
        if not wait_until(lambda: inspector.has(main="maximised", taskbar="hidden"), 60):
            check(False, f"{name}: the program starts and hides the taskbar")
            program.wait_exit(1)
            continue
        task_keys(inspector, name, running=True)
        end(program, env, inspector)
        ended = time.monotonic()
        back = wait_until(lambda: inspector.has(taskbar="shown"), 10, 0.02)
        took = time.monotonic() - ended
        check(bool(back) and took <= 1.0,
              f"{name}: the taskbar is back within a second ({took:.2f} s)")
        check(program.wait_exit() is not None, f"{name}: the program has ended")
        inspector.ask("watch")
        task_keys(inspector, name, running=False)


def second_start(exe, env, inspector):
    first = Program(exe, env, inspector)
    check(bool(wait_until(lambda: inspector.has(main="maximised", taskbar="hidden"), 60)),
          "second start: the first run is up")
    inspector.ask("minimise")
    wait_until(lambda: inspector.has(main="minimised"), 5)
    second = Program(exe, env, inspector)
    check(second.wait_exit(60) == 0, "second start: it ends at once, exit code 0")
    check(bool(wait_until(lambda: inspector.has(main="maximised"), 10))
          and inspector.ask("front") == "Velmora",
          "second start: the first run is brought to the front, maximised")
    check(inspector.has(taskbar="hidden"), "second start: the taskbar stays hidden")
    check(first.process.poll() is None, "second start: the first run goes on")
    inspector.ask("activate Velmora")
    key("alt+F4")
    check(first.wait_exit() == 0 and bool(wait_until(lambda: inspector.has(taskbar="shown"), 10)),
          "second start: the first run ends normally and the taskbar is back")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zip", required=True)
    parser.add_argument("--inspector", required=True)
    parser.add_argument("--shots", help="a folder for screenshots of each screen")
    parser.add_argument("--version", required=True, help="the version the package must carry")
    parser.add_argument("--dll-dirs", default="", help="DLL folders, for the inspector only")
    args = parser.parse_args()

    if not os.path.exists(args.zip):
        print(f"FAIL  no package at {args.zip}: build it with cpack first", flush=True)
        return 1
    work = tempfile.mkdtemp(prefix="velmora-e2e-")
    inspector = None
    tool = None
    env = dict(os.environ)
    try:
        # Flat: unpacked into a folder of the operator's choosing, the program is right there.
        home = os.path.join(work, "Velmora")
        with zipfile.ZipFile(args.zip) as z:
            shipped = {n.rstrip("/") for n in z.namelist()}
            z.extractall(home)
        missing = [f for f in SHIPPED if f not in shipped]
        if not shipped & set(STYLES):
            missing.append(" or ".join(STYLES))
        check(not missing, "the ZIP holds the program, its DLLs, plugins, fonts, Qt's Russian "
                           f"texts, a README and the licences {missing or ''}")
        check("velmora.exe" in shipped, "the ZIP is flat: velmora.exe at its top")
        exe = os.path.join(home, "velmora.exe")
        tool = os.path.join(home, "velmora-credentials.exe")
        env.pop("WINEPATH", None)
        wine_path = ";".join("Z:" + d for d in args.dll_dirs.split(":") if d)
        inspector_env = dict(env, WINEPATH=wine_path)
        inspector = Inspector(args.inspector, inspector_env, args.shots)
        # The inspector keeps wine's desktop, and so its taskbar, up between the runs.
        check(bool(wait_until(lambda: inspector.has(taskbar="shown"), 30)),
              "the desktop has a taskbar before the program starts")

        for name, kind in EXECUTABLES:
            said = inspector.ask("resources Z:" + os.path.join(home, name))
            wanted = f"version={args.version} icon=yes dpi=PerMonitorV2 subsystem={kind}"
            check(said == wanted, f"{name}: version, icon, DPI-aware manifest ({said})")

        # A whole run, ended with Alt+F4.
        program = Program(exe, env, inspector)
        check(bool(wait_until(lambda: inspector.has(main="maximised"), 60)),
              'a window titled "Velmora" opens maximised')
        check(bool(wait_until(lambda: inspector.has(taskbar="hidden"), 10)),
              "the taskbar is hidden while the program runs")
        check(bool(wait_until(lambda: covers_screen(inspector), 10)),
              f"with the taskbar hidden the window covers the whole screen ({inspector.ask('frame')})")
        inspector.shot("start")
        program.about_by_keys_and_ok()
        inspector.shot("subject-entry")
        program.rate_all()
        parked = wait_until(lambda: inspector.has(pointer="0,0"), 20)
        check(bool(parked), "a whole run reaches the finish: the pointer is parked at (0, 0)")
        inspector.shot("finish")
        at = inspector.layout()
        scale, background = at["ScaleButton3"], at["background"]
        check(bool(wait_until(lambda: inspector.pixel(*scale) == inspector.pixel(*background), 10)),
              "the test area is gone at the finish")
        check(inspector.has(taskbar="hidden"), "the taskbar stays hidden to the finish")
        inspector.ask("activate Velmora")
        key("alt+F4")
        check(program.wait_exit() == 0, "Alt+F4 ends the program with exit code 0")
        check(bool(wait_until(lambda: inspector.has(taskbar="shown"), 10)),
              "the taskbar is back after Alt+F4")

        # Ended in sign-in by the Exit button.
        program = Program(exe, env, inspector)
        check(bool(wait_until(lambda: inspector.has(main="maximised", taskbar="hidden"), 60)),
              "the taskbar is hidden again (Exit button run)")
        program.about_by_keys_and_ok()
        code = program.exit_by_button()
        check(code == 0, f"the Exit button ends the program with exit code 0 (exit code {code})")
        check(bool(wait_until(lambda: inspector.has(taskbar="shown"), 10)),
              "the taskbar is back after the Exit button")
        forced_ends(exe, env, inspector)
        second_start(exe, env, inspector)
        # The operator tool beside it: set, check and clear the user's setting.
        def credentials(*args, stdin=""):
            return subprocess.run(["wine", tool, *args], env=env, input=stdin, text=True,
                                  capture_output=True, timeout=120).returncode

        check(credentials("check") == 1, "velmora-credentials: nothing set at first (exit 1)")
        check(credentials("set", "--user", "operator", "--password-stdin", stdin="secret\n") == 0,
              "velmora-credentials sets a user name and password")
        check(credentials("check") == 0, "velmora-credentials: the setting is there (exit 0)")
        check(credentials("clear") == 0 and credentials("check") == 1,
              "velmora-credentials clears it again")
        return 1 if failures else 0
    finally:
        if inspector is not None:
            inspector.close()
        if tool is not None:  # a setting left by a failed run would refuse the next sign-in
            subprocess.run(["wine", tool, "clear"], env=env, capture_output=True, timeout=120)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    code = main()
    if failures:
        print("failed:", "; ".join(failures), flush=True)
    sys.exit(code)
