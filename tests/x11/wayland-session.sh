#!/usr/bin/env bash
# Runs a command on a Wayland desktop of its own: a headless weston with a runtime folder of its
# own, stopped afterwards by the id started. The command sees WAYLAND_DISPLAY (an absolute path)
# and no DISPLAY. Exits 77 (skipped) when weston is not installed or does not start.
#
#   wayland-session.sh -- command [args...]
set -uo pipefail
[[ "${1:-}" == "--" ]] && shift

if ! command -v weston >/dev/null; then
  echo "wayland-session: SKIP: weston is not installed" >&2; exit 77
fi
work=$(mktemp -d /tmp/velmora-wl.XXXXXX)
chmod 700 "$work"
XDG_RUNTIME_DIR="$work" weston --backend=headless-backend.so --socket=wayland-0 --idle-time=0 \
  >"$work/weston.log" 2>&1 &
weston_pid=$!
cleanup() {
  kill "$weston_pid" 2>/dev/null
  wait "$weston_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for ((n = 0; n < 100; n++)); do
  [[ -S "$work/wayland-0" ]] && break
  sleep 0.1
done
if [[ ! -S "$work/wayland-0" ]]; then
  echo "wayland-session: SKIP: weston did not start" >&2; cat "$work/weston.log" >&2; exit 77
fi
unset DISPLAY
export WAYLAND_DISPLAY="$work/wayland-0"
"$@"
