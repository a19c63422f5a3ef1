#!/usr/bin/env bash
# Runs a command against a wine prefix of the Windows tests' own, made on first use: programs
# run in wine's "shell" desktop, which has a taskbar (Shell_TrayWnd), a crash opens no dialog,
# and dates are written as on a Russian station. Run inside an X session
# (tests/x11/x-session.sh). Ends the prefix's wine processes
# afterwards, so the next test starts on a desktop of its own.
#   VELMORA_WINEPREFIX  the prefix folder (made here)
#   VELMORA_WINE_DLL_DIRS  colon-separated folders of DLLs, for programs run from the build
#                          folder (made into WINEPATH)
#   VELMORA_WINE_DESKTOP   "none": programs run without wine's desktop, their windows the X
#                          server's own; only there does wine make a monitor of each RandR
#                          output (its desktop is one monitor)
set -uo pipefail
export WINEPREFIX=${VELMORA_WINEPREFIX:?set VELMORA_WINEPREFIX}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko download prompts, no menu entries on the host.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [[ -n ${VELMORA_WINE_DLL_DIRS:-} ]]; then
  WINEPATH=$(sed 's|:|;Z:|g; s|^|Z:|' <<<"$VELMORA_WINE_DLL_DIRS")
  export WINEPATH
fi

# Raise when the prefix's set-up below changes, so an older prefix is made anew.
prefix_setup=2
desktop=${VELMORA_WINE_DESKTOP:-shell}
[[ $desktop == shell ]] || prefix_setup="$prefix_setup $desktop"
if [[ "$(cat "$WINEPREFIX/.velmora-ready" 2>/dev/null)" != "$prefix_setup" ]]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1 || { echo "with-wine: wineboot failed" >&2; exit 1; }
  reg() { wine reg add "$@" /f >/dev/null 2>&1 || { echo "with-wine: reg add $1 failed" >&2; exit 1; }; }
  if [[ $desktop == shell ]]; then
    reg 'HKCU\Software\Wine\Explorer' /v Desktop /d shell
    reg 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1280x1024
  fi
  reg 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
  # The short date of a Russian station, whatever the host's locale.
  reg 'HKCU\Control Panel\International' /v sShortDate /d dd.MM.yyyy
  reg 'HKCU\Control Panel\International' /v sDate /d .
  wineserver -w
  echo "$prefix_setup" >"$WINEPREFIX/.velmora-ready"
fi

"$@"
status=$?
wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
exit $status
