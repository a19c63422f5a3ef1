#!/usr/bin/env bash
# Runs playsound_exit_repro.exe many times, ending at random moments of the sound, without and
# with the sound stopped first, and counts the exits that crashed. Not part of the test command:
# the crash is wine's and comes and goes. From the Windows build folder:
#   VELMORA_WINEPREFIX=$PWD/wineprefix ../../tests/x11/x-session.sh --sound -- \
#     ../../tests/win/with-wine.sh bash ../../tests/win/playsound_exit_repro.sh [RUNS]
set -u
runs=${1:-100}
exe=${REPRO_EXE:-tests/win/playsound_exit_repro.exe}
for mode in "" stop; do
  crashes=0
  for ((i = 0; i < runs; i++)); do
    wine "$exe" $((RANDOM % 600 + 100)) $mode >/dev/null 2>&1 || crashes=$((crashes + 1))
  done
  echo "${mode:-no stop}: $crashes of $runs exits crashed"
done
