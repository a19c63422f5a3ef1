#!/usr/bin/env python3
"""Measures the program against the floor (a one-label Qt Widgets program), side by side.

Run inside tests/x11/x-session.sh (bench/run.sh does it). Prints, as medians over alternating
runs: launch to first complete screen, proportional set size and shared libraries mapped once
that screen is shown, and the time from Alt+F4 (sent while the start sound plays) to the process
gone, for both and as ratios; then the click-to-next-pair times of a whole run; then the core's
figures.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time


def probe(launch_probe, program, env):
    out = subprocess.run([launch_probe, program], env=env, capture_output=True, text=True,
                         timeout=60)
    if out.returncode != 0:
        raise RuntimeError(f"{program}: {out.stderr.strip()}")
    return {k: float(v) for k, v in (f.split("=") for f in out.stdout.split())}


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          check=True).stdout.strip()


def click_run(program, click_probe, env):
    """Brings the program to pair 1 with xdotool, then lets click_probe time the 75 pairs."""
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
        return out.stdout.strip()
    finally:
        process.terminate()
        process.wait(10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the bench preset's build folder")
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()
    program = os.path.join(args.build, "app", "velmora")
    floor = os.path.join(args.build, "bench", "floor")
    launch_probe = os.path.join(args.build, "bench", "launch_probe")
    click_probe = os.path.join(args.build, "bench", "click_probe")
    session_dir = os.environ.get("VELMORA_X_SESSION_DIR", "/tmp")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb",  # and no credentials from this machine
               XDG_CONFIG_HOME=os.path.join(session_dir, "config"),
               XDG_CONFIG_DIRS=os.path.join(session_dir, "xdg"))

    figures = {"floor": [], "program": []}
    probe(launch_probe, floor, env)  # warm the file cache for both
    probe(launch_probe, program, env)
    for _ in range(args.runs):
        for name, path in (("floor", floor), ("program", program)):
            figures[name].append(probe(launch_probe, path, env))

    def median(name, key):
        return statistics.median(run[key] for run in figures[name])

    print(f"launch and memory, medians of {args.runs} alternating runs each")
    print(f"{'':26}{'floor':>10}{'program':>10}{'ratio':>8}")
    for key, label, target in (("mapped_ms", "window mapped (ms)", None),
                               ("content_ms", "first screen (ms)", 1.05),
                               ("pss_kb", "PSS at first screen (kB)", 1.15),
                               ("libraries", "shared libraries", None),
                               ("close_ms", "Alt+F4 to exit (ms)", None)):
        f, p = median("floor", key), median("program", key)
        verdict = "" if target is None else f"  target <= {target}x: " + (
            "met" if p / f <= target else "MISSED")
        if key == "close_ms":
            verdict = "  target <= 100 ms: " + ("met" if 0 <= p <= 100 else "MISSED")
        print(f"{label:26}{f:10.1f}{p:10.1f}{p / f:8.2f}{verdict}")

    print()
    print(click_run(program, click_probe, env), " (target p95 <= 8 ms)")
    print()
    sys.stdout.flush()
    subprocess.run([os.path.join(args.build, "bench", "core_bench"),
                    "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                   check=True)


if __name__ == "__main__":
    main()
