#!/usr/bin/env python3
"""Measures the program against the floor (a one-label Qt Widgets program), side by side.

Run inside tests/x11/x-session.sh (bench/run.sh does it). Prints, as medians over alternating
runs: launch to first complete screen, proportional set size, private memory, the session
figure (bench/process_memory.h) and shared libraries mapped once that screen is shown, and the time from Alt+F4 (sent while the start sound
plays) to the process gone, for both and as ratios; the time from a right-click to the window
menu drawn and from "О программе" to the About box drawn; then the click-to-next-pair times of
a whole run and the memory at its end; then the core's figures. With --previous, another build
of the program (e.g. the one before a change) is measured in the same rounds.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def probe(probe_path, program, env):
    out = subprocess.run([probe_path, program], env=env, capture_output=True, text=True,
                         timeout=60)
    if out.returncode != 0:
        raise RuntimeError(f"{program}: {out.stderr.strip()}")
    return {k: float(v) for k, v in (f.split("=") for f in out.stdout.split())}


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          check=True).stdout.strip()


def click_run(program, click_probe, memory_probe, env):
    """Brings the program to pair 1 with xdotool, then lets click_probe time the 75 pairs; returns
    its figures and the program's memory at the end of the run."""
    process = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        window = None
        for _ in range(200):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(process.pid), "--name", "^Velmora$"],
                                   capture_output=True, text=True).stdout.split()
            if found:
                window = found[0]
                break
            time.sleep(0.05)
        if window is None:
            raise RuntimeError("no window")
        time.sleep(0.5)
        xdotool("mousemove", "--window", window, 500, 40)
        xdotool("click", 3)
        time.sleep(0.3)
        xdotool("key", "Up", "Return")
        time.sleep(0.5)
        about = xdotool("search", "--onlyvisible", "--name", "^About$").split()[0]
        xdotool("windowactivate", "--sync", about)
        xdotool("key", "Return")
        time.sleep(0.3)
        xdotool("key", "--delay", 30, "1", "Tab", "2", "Return")
        time.sleep(0.3)
        xdotool("mousemove", "--window", window, 896 + 54, 682 + 16)
        xdotool("click", 1)
        time.sleep(0.3)
        out = subprocess.run([click_probe, window], env=env, capture_output=True, text=True,
                             timeout=120)
        if out.returncode != 0:
            raise RuntimeError(out.stderr.strip())
        time.sleep(0.5)  # the finish screen drawn and settled
        return out.stdout.strip(), probe(memory_probe, str(process.pid), env)
    finally:
        process.terminate()
        process.wait(10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the bench preset's build folder")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--whole-runs", type=int, default=3)
    parser.add_argument("--previous", help="another build of the program, measured beside it")
    args = parser.parse_args()
    programs = {"program": os.path.join(args.build, "app", "velmora")}
    if args.previous:
        programs["previous"] = os.path.abspath(args.previous)
    floor = os.path.join(args.build, "bench", "floor")
    launch_probe = os.path.join(args.build, "bench", "launch_probe")
    menu_probe = os.path.join(args.build, "bench", "menu_probe")
    click_probe = os.path.join(args.build, "bench", "click_probe")
    memory_probe = os.path.join(args.build, "bench", "memory_probe")
    session_dir = os.environ.get("VELMORA_X_SESSION_DIR", "/tmp")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb",  # and no credentials from this machine
               XDG_CONFIG_HOME=os.path.join(session_dir, "config"),
               XDG_CONFIG_DIRS=os.path.join(session_dir, "xdg"))

    launched = dict(floor=floor, **programs)
    figures = {name: [] for name in launched}
    menus = {name: [] for name in programs}
    for path in launched.values():  # warm the file cache for each
        probe(launch_probe, path, env)
    for _ in range(args.runs):
        for name, path in launched.items():
            figures[name].append(probe(launch_probe, path, env))
        for name, path in programs.items():
            menus[name].append(probe(menu_probe, path, env))

    def median(runs, key):
        return statistics.median(run[key] for run in runs)

    names = list(programs)
    print(f"launch and memory, medians of {args.runs} alternating runs each")
    print(f"{'':28}{'floor':>10}" + "".join(f"{n:>10}{'ratio':>7}" for n in names))
    for key, label, target in (("mapped_ms", "window mapped (ms)", None),
                               ("content_ms", "first screen (ms)", 1.05),
                               ("pss_kb", "PSS at first screen (kB)", 1.10),
                               ("private_kb", "private at first screen (kB)", None),
                               ("session_kb", "session at first screen (kB)", None),
                               ("libraries", "shared libraries", None),
                               ("close_ms", "Alt+F4 to exit (ms)", None)):
        f = median(figures["floor"], key)
        row = f"{label:28}{f:10.1f}"
        for name in names:
            p = median(figures[name], key)
            row += f"{p:10.1f}{p / f:7.2f}"
        p = median(figures["program"], key)
        if target is not None:
            row += f"  target <= {target}x: " + ("met" if p / f <= target else "MISSED")
        if key == "close_ms":
            row += "  target <= 100 ms: " + ("met" if 0 <= p <= 100 else "MISSED")
        print(row)
    for key, label in (("menu_ms", "right-click to menu (ms)"),
                       ("about_ms", "About entry to box (ms)")):
        row = f"{label:28}{'':10}"
        for name in names:
            row += f"{median(menus[name], key):10.1f}{'':7}"
        p = median(menus["program"], key)
        print(row + "  target <= 60 ms: " + ("met" if p <= 60 else "MISSED"))

    print()
    # The heap at the end moves from run to run: medians of a few whole runs, alternating.
    ends = {name: [] for name in programs}
    for _ in range(args.whole_runs):
        for name, path in programs.items():
            ends[name].append(click_run(path, click_probe, memory_probe, env))
    for name, runs in ends.items():
        clicks = [dict(f.split("=") for f in out.split()[1:]) for out, _ in runs]
        summary = " ".join(f"{key}={statistics.median(float(c[key]) for c in clicks):.2f}"
                           for key in ("median", "p95", "max"))
        print(f"{name}: click to next pair (ms), medians of {len(runs)} whole runs: {summary}"
              "  (target p95 <= 8 ms)")
        figures_at_end = " ".join(
            f"{key}={statistics.median(memory[key] for _, memory in runs):.0f}"
            for key in ("pss_kb", "private_kb", "session_kb"))
        print(f"{name}: at the end of a whole run, medians of {len(runs)}: {figures_at_end}")
    print()
    sys.stdout.flush()
    subprocess.run([os.path.join(args.build, "bench", "core_bench"),
                    "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                   check=True)


if __name__ == "__main__":
    main()
