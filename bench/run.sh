#!/usr/bin/env bash
# The benchmarks: builds the release program, the floor and the probes, and measures them side
# by side on a desktop of their own (Xvfb, openbox, PulseAudio).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
cmake --preset bench >/dev/null
cmake --build --preset bench -j "${VELMORA_BUILD_JOBS:-$(nproc)}"
# On the station's own 1024x768 screen the window draws its design at its own size, where the
# probes click the controls.
# The desktop's own processes' ids are exported for the session figure of memory.
exec tests/x11/x-session.sh --screen 1024x768 --wm --sound --export-pids -- \
  python3 bench/run_benchmarks.py --build build/bench "$@"
