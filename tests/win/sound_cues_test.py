#!/usr/bin/env python3
"""The start and finish cues as a sound server hears them.

  sound_cues_test.py WIN32_PROBE           the Windows build under wine (`win32_probe sounds`)
  sound_cues_test.py -- COMMAND [ARGS...]  any program that plays the start sound, then the
                                           finish sound within 1.5 s (the Linux sound probe)
  sound_cues_test.py --program -- VELMORA   the program itself: its start sound, then SIGTERM
  sound_cues_test.py --pipewire -- COMMAND [ARGS...]
                                           the same through PipeWire's PulseAudio service,
                                           recorded from a null sink's monitor

Starts a PulseAudio server of its own whose pipe sink records, at the system clock's pace, what
is played; runs the command and reads the timeline from the recording by the notes of the two
clips: the start chime rises 523-659-784 Hz, the finish chime falls 784-659-392 Hz. Checks that
the start sound plays from its beginning, that the finish sound follows while the start sound
would still be playing and stops it (no note of the start chime sounds with the finish chime),
and that nothing plays afterwards. Wine opens its sound device on the first sound, so the start sound reaches the
server late, by up to a second on a busy machine, and the finish sound cuts it shorter than the
1.5 s between the calls.
"""
import array
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

RATE = 22050
WINDOW = RATE // 20  # 50 ms
NOTES = (392.0, 523.25, 659.25, 783.99)
failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


def power(chunk, freq):
    """Goertzel power of one frequency in a chunk."""
    k = 2.0 * math.cos(2.0 * math.pi * freq / RATE)
    s1 = s2 = 0.0
    for x in chunk:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def analyse(samples):
    """Per 50 ms window: None when quiet, else the power of each note."""
    out = []
    for i in range(0, len(samples) - WINDOW, WINDOW):
        chunk = samples[i:i + WINDOW]
        rms = math.sqrt(sum(x * x for x in chunk) / WINDOW)
        out.append({f: power(chunk, f) for f in NOTES} if rms > 300 else None)
    return out


def answers(env, seconds=10):
    deadline = time.monotonic() + seconds
    while subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode != 0:
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


def pipewire_main(command):
    """The same through PipeWire's PulseAudio service, recorded from a null sink's monitor."""
    missing = [n for n in ("dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse")
               if shutil.which(n) is None]
    if missing:
        print(f"SKIP: not installed: {' '.join(missing)}", flush=True)
        return 77
    work = tempfile.mkdtemp(prefix="velmora-pipewire-")
    os.chmod(work, 0o700)
    servers = []
    try:
        env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=work)
        env.pop("PULSE_SERVER", None)
        # The session manager wants a session bus: one of its own, which starts no services
        # (nothing outlives the test).
        bus_config = os.path.join(work, "bus.conf")
        with open(bus_config, "w") as f:
            f.write(f"""<busconfig><type>session</type><listen>unix:dir={work}</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/>
<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>
""")
        bus = subprocess.Popen(["dbus-daemon", f"--config-file={bus_config}", "--nofork",
                                "--print-address"],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True)
        servers.append(bus)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()

        # Each server once the one before it answers: the session manager started before
        # PipeWire takes connections exits at once ("Failed to connect to PipeWire"), and
        # without it no sink can be made the default. (On a loaded machine that race was lost.)
        def output(*argv):
            try:
                return subprocess.run(argv, env=env, capture_output=True, text=True,
                                      timeout=10).stdout
            except subprocess.TimeoutExpired:
                return ""

        def started(name, ready, seconds=30):
            server = subprocess.Popen([name], env=env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            servers.append(server)
            until = time.monotonic() + seconds
            while not ready():
                if server.poll() is not None or time.monotonic() > until:
                    state = (f"exited with status {server.returncode}"
                             if server.poll() is not None else f"not ready after {seconds} s")
                    print(f"FAIL: {name} {state}", flush=True)
                    return False
                time.sleep(0.1)
            return True

        if not (started("pipewire", lambda: "id: 0" in output("pw-cli", "info", "0")) and
                started("wireplumber",
                        lambda: 'Found "default"' in output("pw-metadata", "-n", "default"))):
            return 1
        servers.append(subprocess.Popen(["pipewire-pulse"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
        env["PULSE_SERVER"] = f"unix:{os.path.join(work, 'pulse', 'native')}"
        if not answers(env):
            print("SKIP: PipeWire's PulseAudio service did not start", flush=True)
            return 77
        # PipeWire makes the sink's node a moment after the module loads: until then the sink
        # cannot be made the default. A module loaded while the session manager is still
        # starting can stay without a node (seen once on a loaded machine): after a while
        # without one it is loaded anew, which still leaves one sink of that name.
        def made_default(seconds):
            until = time.monotonic() + seconds
            while subprocess.run(["pactl", "set-default-sink", "velmora_null"], env=env,
                                 capture_output=True).returncode != 0:
                if time.monotonic() > until:
                    return False
                time.sleep(0.1)
            return True

        for _ in range(12):
            module = subprocess.run(["pactl", "load-module", "module-null-sink",
                                     "sink_name=velmora_null"], env=env, capture_output=True,
                                    text=True, check=True).stdout.strip()
            if made_default(5):
                break
            subprocess.run(["pactl", "unload-module", module], env=env, capture_output=True)
        else:
            print("FAIL: the null sink never appeared in PipeWire", flush=True)
            return 1
        recorded = os.path.join(work, "monitor.raw")
        recorder = subprocess.Popen(["parec", "--device=velmora_null.monitor", "--format=s16le",
                                     f"--rate={RATE}", "--channels=1", "--raw", recorded],
                                    env=env)
        servers.append(recorder)
        time.sleep(0.5)
        play(command, env)
        time.sleep(1.0)
        recorder.terminate()
        recorder.wait(10)
        samples = array.array("h")
        with open(recorded, "rb") as f:
            data = f.read()
        samples.frombytes(data[: len(data) // 2 * 2])
        return timeline(samples)
    finally:
        for server in reversed(servers):
            if server.poll() is None:
                server.terminate()
                server.wait(10)
        shutil.rmtree(work, ignore_errors=True)


def play(command, env):
    result = subprocess.run(command, env=env, timeout=60, capture_output=True, text=True)
    check(result.returncode == 0, f"the probe plays both sounds and exits 0 "
          f"({result.returncode}{': ' + result.stderr.strip() if result.returncode else ''})")


def played_out(recorded, seconds):
    """Whether the sink has written the given time past the first loud window: the sink writes
    at the clock's pace, silence included, so that is how far the sound has played."""
    samples = array.array("h")
    samples.frombytes(bytes(recorded[: len(recorded) // 2 * 2]))
    for i in range(0, len(samples) - WINDOW, WINDOW):
        chunk = samples[i:i + WINDOW]
        if math.sqrt(sum(x * x for x in chunk) / WINDOW) > 300:
            return len(samples) >= i + int(seconds * RATE)
    return False


def run_program(command, env, recorded):
    """The program itself: its start sound, then SIGTERM, which must end it at once. The
    signal is sent once the sink has played the whole chime (or after a generous limit): at a
    fixed 3 s, a program slow to start on a loaded machine was ended within its last note."""
    program = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    until = time.monotonic() + 30
    while not played_out(recorded, 2.0) and time.monotonic() < until and program.poll() is None:
        time.sleep(0.1)
    ended = time.monotonic()
    program.send_signal(signal.SIGTERM)
    try:
        status = program.wait(timeout=10)
    except subprocess.TimeoutExpired:
        program.kill()
        status = None
    took = time.monotonic() - ended
    check(status == 0 and took < 1.0,
          f"SIGTERM ends the program cleanly at once (status {status}, {took:.2f} s)")


def start_timeline(samples):
    """The start chime alone, from its first note to its last."""
    windows = analyse(samples)
    loud = [i for i, w in enumerate(windows) if w is not None]
    check(bool(loud), f"sound reached the server ({len(samples) / RATE:.1f} s recorded)")
    if not loud:
        return 1
    onset = loud[0]

    def dominant(seconds):
        i = onset + int(round(seconds * 20))
        w = windows[i] if i < len(windows) else None
        return None if w is None else max(w, key=w.get)
    print("timeline (s, dominant Hz):",
          [(t / 10, dominant(t / 10)) for t in range(0, 24)], flush=True)
    check(dominant(0.1) == 523.25, "the start sound plays from its first note")
    check(dominant(1.5) == 783.99, "the start sound rises to its last note")
    return 1 if failures else 0


def main(command, program=False):
    work = tempfile.mkdtemp(prefix="velmora-sound-")
    pulse = None
    try:
        fifo = os.path.join(work, "sink.fifo")
        socket = os.path.join(work, "native")
        env = dict(os.environ, HOME=work, XDG_RUNTIME_DIR=work, XDG_CONFIG_HOME=work)
        pulse = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
             "--use-pid-file=no", "--disable-shm=yes",
             "-L", f"module-native-protocol-unix socket={socket} auth-anonymous=1",
             "-L", f"module-pipe-sink file={fifo} sink_name=velmora_pipe format=s16le "
                   f"rate={RATE} channels=1 use_system_clock_for_timing=yes",
             "-L", "module-always-sink"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env["PULSE_SERVER"] = f"unix:{socket}"
        if not answers(env):
            print("SKIP: PulseAudio did not start", flush=True)
            return 77

        data = bytearray()
        stop = threading.Event()

        def record():
            with open(fifo, "rb", buffering=0) as f:
                while not stop.is_set():
                    chunk = f.read(4096)
                    if not chunk:
                        break
                    data.extend(chunk)

        recorder = threading.Thread(target=record, daemon=True)
        recorder.start()
        time.sleep(0.5)
        if program:
            run_program(command, env, data)
        else:
            play(command, env)
        time.sleep(1.0)
        stop.set()
        samples = array.array("h")
        samples.frombytes(bytes(data[: len(data) // 2 * 2]))
        return start_timeline(samples) if program else timeline(samples)
    finally:
        if pulse is not None:
            pulse.terminate()
            pulse.wait(10)
        shutil.rmtree(work, ignore_errors=True)


def timeline(samples):
    """Checks the recorded timeline of the two chimes; the exit status."""
    windows = analyse(samples)
    loud = [i for i, w in enumerate(windows) if w is not None]
    check(bool(loud), f"sound reached the server ({len(samples) / RATE:.1f} s recorded)")
    if not loud:
        return 1
    onset = loud[0]

    def at(seconds):
        i = onset + int(round(seconds * 20))
        return windows[i] if 0 <= i < len(windows) else None

    def dominant(seconds):
        w = at(seconds)
        return None if w is None else max(w, key=w.get)

    steps = [(round((i - onset) / 20, 2), dominant((i - onset) / 20))
             for i in range(onset, min(len(windows), onset + 70), 2)]
    print("timeline (s, dominant Hz):", steps, flush=True)

    def present(w):
        """The notes sounding in a window: those within a tenth of the strongest."""
        return set() if w is None else {f for f in NOTES if w[f] > 0.1 * max(w.values())}

    check(523.25 in present(at(0.1)), "the start sound plays from its first note")
    # 392 Hz sounds only in the finish chime, for its last second, from 0.9 s into it, with
    # its octave. A run of windows is needed: on a busy machine a dropout in the recording
    # can make a single window of the start chime lean to 392 Hz.
    run = 6  # 300 ms
    low = [i for i in range(onset, len(windows) - run)
           if all(392.0 in present(windows[j]) for j in range(i, i + run))]
    check(bool(low), "the finish sound plays to its last note")
    if not low:
        return 1
    finish = low[0] - 18
    check(finish - onset < int(1.7 * 20),
          "the finish sound starts while the start sound would still be playing")
    # Alone, the finish chime has one note at a time (392 Hz with its octave). Mixed with the
    # rest of the start chime, 523 Hz or a second note would sound with it.
    def sounds_mixed(i):
        return 523.25 in present(windows[i]) or {659.25, 783.99} <= present(windows[i])

    # A start chime left playing mixes for hundreds of milliseconds; one window alone is a
    # dropout of a busy machine's recording.
    mixed = [round((i - onset) / 20, 2) for i in range(finish + 2, low[0] + 13)
             if sounds_mixed(i) and sounds_mixed(i + 1)]
    check(not mixed, f"the finish sound stops the start sound still playing {mixed or ''}")
    check(all(w is None for w in windows[low[0] + 20:]), "nothing plays after the finish sound")
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) > 3 and sys.argv[1:3] == ["--pipewire", "--"]:
        code = pipewire_main(sys.argv[3:])
    elif len(sys.argv) > 3 and sys.argv[1:3] == ["--program", "--"]:
        code = main(sys.argv[3:], program=True)
    elif len(sys.argv) > 2 and sys.argv[1] == "--":
        code = main(sys.argv[2:])
    else:
        code = main(["wine", sys.argv[1], "sounds"])
    if failures:
        print("failed:", "; ".join(failures), flush=True)
    sys.exit(code)
