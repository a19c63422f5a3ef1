#!/usr/bin/env bash
# The sound probe with no display server, no sound server and an ALSA whose default device
# cannot be opened: it plays nothing, ends normally, and none of ALSA's messages reach stderr.
#
#   quiet_fallback.sh SOUND_PROBE
set -uo pipefail
work=$(mktemp -d /tmp/velmora-alsa.XXXXXX)
trap 'rm -rf "$work"' EXIT
# ALSA's whole configuration: a default device that refers to one that does not exist.
printf 'pcm.!default { type plug slave.pcm "velmora_missing" }\n' >"$work/asound.conf"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" \
  PULSE_SERVER=unix:/nonexistent/velmora-no-sound ALSA_CONFIG_PATH="$work/asound.conf" \
  timeout 30 "$1" none >/dev/null 2>"$work/stderr"
status=$?
errors=$(grep -v '^QStandardPaths:' "$work/stderr")
if [[ $status -ne 0 ]]; then
  echo "FAIL: the probe exited with $status"; exit 1
fi
if [[ -n "$errors" ]]; then
  echo "FAIL: stderr is not quiet:"; echo "$errors"; exit 1
fi
echo "ok: silent, quiet, exit 0"
