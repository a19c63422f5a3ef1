#!/usr/bin/env bash
# Runs a command inside a desktop of its own: an Xvfb server on a free display and, on request,
# openbox, a tint2 panel and a PulseAudio server with a null sink (without rewinds, so that its
# monitor keeps a sound cut short), each started here and stopped afterwards by the ids started.
# Exits 77 (skipped) when no X server can be started at all.
#
#   x-session.sh [--screen WxH] [--monitors 2] [--outputs 2] [--screens 2] [--wm] [--panel]
#                [--sound] [--export-pids] -- command [args...]
#
# The screen is 1280x1024 unless --screen names another size. --monitors 2 splits it into two
# RandR monitors side by side, the left one primary; --outputs 2 instead runs Xorg's dummy
# driver with two outputs of 1280x1024 side by side (--screen 2560x1024), the left one primary,
# for programs that count outputs rather than monitors (wine); --screens 2 gives the display a
# second X screen of the same size (:N.1), with a panel of its own under --panel.
# The command sees DISPLAY, and with --sound PULSE_SERVER and VELMORA_TEST_SINK (the null sink).
# With --export-pids it also sees the ids of what was started (VELMORA_XVFB_PID, VELMORA_WM_PID,
# VELMORA_PANEL_PID, VELMORA_SOUND_PID), for tests that kill or stop them on purpose.
set -uo pipefail

wm=0 panel=0 sound=0 export_pids=0 screen=1280x1024 monitors=1 outputs=1 screens=1
while [[ $# -gt 0 && "$1" != "--" ]]; do
  case "$1" in
    --screen)
      shift
      [[ "${1:-}" =~ ^[0-9]+x[0-9]+$ ]] || { echo "x-session: --screen wants WxH" >&2; exit 2; }
      screen="$1" ;;
    --monitors) shift; monitors="${1:-}" ;;
    --outputs) shift; outputs="${1:-}" ;;
    --screens) shift; screens="${1:-}" ;;
    --wm) wm=1 ;;
    --panel) panel=1 ;;
    --sound) sound=1 ;;
    --export-pids) export_pids=1 ;;
    *) echo "x-session: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
shift

work=$(mktemp -d /tmp/velmora-x.XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

wait_for() { # seconds, command...
  local limit=$(($1 * 10)); shift
  for ((n = 0; n < limit; n++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

exec {fdpipe}<> <(:)
if ((outputs == 2)); then
  [[ $screen == 2560x1024 ]] || { echo "x-session: --outputs 2 wants --screen 2560x1024" >&2; exit 2; }
  if ! command -v Xorg >/dev/null || [[ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]]; then
    echo "x-session: SKIP: Xorg or its dummy driver is not installed" >&2; exit 77
  fi
  mkdir "$work/xorg" # no other configuration files
  sed "s/@WIDTH@/2560/; s/@HEIGHT@/1024/" "$(dirname "$0")/xorg-dummy.conf" >"$work/xorg/xorg.conf"
  Xorg -config "$work/xorg/xorg.conf" -configdir "$work/xorg" -logfile "$work/xorg.log" \
    -novtswitch -sharevts -displayfd "$fdpipe" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
else
  if ! command -v Xvfb >/dev/null; then
    echo "x-session: SKIP: Xvfb is not installed" >&2; exit 77
  fi
  extra_screen=()
  ((screens == 2)) && extra_screen=(-screen 1 "${screen}x24")
  Xvfb -displayfd "$fdpipe" -screen 0 "${screen}x24" "${extra_screen[@]}" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
fi
pids+=($!)
((export_pids)) && export VELMORA_XVFB_PID=$!
read -r -t 10 -u "$fdpipe" number || { echo "x-session: SKIP: the X server did not start" >&2
  cat "$work/xvfb.log" "$work/xorg.log" 2>/dev/null >&2; exit 77; }
export DISPLAY=":$number"
# No session bus of the machine's: a Qt program shown here would otherwise autolaunch one for
# this display, and nothing would end it.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/velmora-no-session-bus}"
wait_for 10 xdpyinfo || { echo "x-session: SKIP: X server $DISPLAY does not answer" >&2; exit 77; }
# No key repeat: the tests press and release keys from outside, and on a loaded machine the two
# came more than the repeat delay apart, so one tap typed "qqq".
if command -v xset >/dev/null; then xset r off; fi
if ((outputs == 2)); then
  # An output of the dummy driver is connected once it has a mode.
  for n in 0 1; do
    xrandr --addmode "DUMMY$n" 1280x1024 >/dev/null 2>&1
    xrandr --output "DUMMY$n" --mode 1280x1024 --pos "$((n * 1280))x0" $( ((n == 0)) && echo --primary) ||
      { echo "x-session: output DUMMY$n did not take its mode" >&2; exit 1; }
  done
  # A full query, which has the server probe its outputs: without one, wine (which asks only
  # for what the server last found) saw one monitor.
  xrandr >/dev/null
fi
if ((monitors == 2)); then
  half=$((${screen%x*} / 2)) height=${screen#*x}
  xrandr --setmonitor left "${half}/300x${height}/240+0+0" screen >/dev/null &&
    xrandr --setmonitor right "${half}/300x${height}/240+${half}+0" none >/dev/null ||
    { echo "x-session: SKIP: no RandR monitors (xrandr)" >&2; exit 77; }
fi

if ((wm)); then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  ((export_pids)) && export VELMORA_WM_PID=$!
  wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    { echo "x-session: openbox did not start" >&2; exit 1; }
fi

if ((panel)); then
  mkdir -p "$work/config/tint2"
  XDG_CONFIG_HOME="$work/config" tint2 >"$work/tint2.log" 2>&1 &
  pids+=($!)
  ((export_pids)) && export VELMORA_PANEL_PID=$!
  panel_ready() { # on the screen of $DISPLAY; unmanaged where no window manager runs there
    local id
    for id in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*') \
              $(xwininfo -root -children 2>/dev/null | grep -o '^ *0x[0-9a-f]*'); do
      xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DOCK &&
        xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && return 0
    done
    return 1
  }
  wait_for 15 panel_ready || { echo "x-session: tint2 did not come up" >&2; exit 1; }
  if ((screens == 2)); then
    DISPLAY="$DISPLAY.1" XDG_CONFIG_HOME="$work/config" tint2 >"$work/tint2-1.log" 2>&1 &
    pids+=($!)
    DISPLAY="$DISPLAY.1" wait_for 15 panel_ready ||
      { echo "x-session: tint2 did not come up on the second screen" >&2; exit 1; }
  fi
fi

if ((sound)); then
  mkdir -p "$work/pulse/home" "$work/pulse/run" "$work/pulse/config"
  socket="$work/pulse/native"
  HOME="$work/pulse/home" XDG_RUNTIME_DIR="$work/pulse/run" XDG_CONFIG_HOME="$work/pulse/config" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    --disable-shm=yes -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
    -L "module-null-sink sink_name=velmora_test norewinds=1" -L "module-always-sink" \
    >"$work/pulse.log" 2>&1 &
  pids+=($!)
  ((export_pids)) && export VELMORA_SOUND_PID=$!
  export PULSE_SERVER="unix:$socket"
  export VELMORA_TEST_SINK=velmora_test
  wait_for 10 pactl info || { echo "x-session: PulseAudio did not start" >&2; cat "$work/pulse.log" >&2; exit 1; }
fi

export VELMORA_X_SESSION_DIR="$work"
"$@"
