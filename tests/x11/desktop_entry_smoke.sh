#!/usr/bin/env bash
# Starts the installed program the way a desktop does, from its desktop entry, inside
# x-session.sh, and checks that its window comes up and that it ends cleanly on SIGTERM.
set -euo pipefail
entry=${1:-/usr/share/applications/org.velmora.Velmora.desktop}
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1)
[[ -n "$exec_line" ]] || { echo "no Exec line in $entry" >&2; exit 1; }
command -v "${exec_line%% *}" >/dev/null || { echo "$exec_line is not on PATH" >&2; exit 1; }

QT_QPA_PLATFORM=xcb $exec_line &
pid=$!
for _ in $(seq 100); do
  if xdotool search --onlyvisible --pid "$pid" --name '^Velmora$' >/dev/null 2>&1; then
    kill -TERM "$pid"
    wait "$pid"
    echo "desktop entry: the installed program started from $entry and ended cleanly"
    exit 0
  fi
  sleep 0.1
done
kill -KILL "$pid" 2>/dev/null || true
echo "desktop entry: no window from $exec_line" >&2
exit 1
