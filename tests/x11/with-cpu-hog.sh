#!/usr/bin/env bash
# Runs a command as on a small, busy station: on two of the cores this process may use (the
# last two), beside a CPU hog of its own on the same cores, two busy loops per core. A race
# between the program, the desktop and a harness then shows on a large machine as it does on a
# loaded two-core one. The loops run at the lowest priority, each in a session of its own: with
# the scheduler's autogroups that gives them a fair share of the two cores, as other work on a
# busy machine has, whatever their nice value, while they never get ahead of anything else
# started from their own session. They are stopped by the ids started, however the command
# ends; the command's exit status is this script's.
#
#   with-cpu-hog.sh [--cores N] -- command [args...]
set -uo pipefail

cores=2
while [[ $# -gt 0 && "$1" != "--" ]]; do
  case "$1" in
    --cores)
      shift
      [[ "${1:-}" =~ ^[1-9][0-9]*$ ]] || { echo "with-cpu-hog: --cores wants a number" >&2; exit 2; }
      cores="$1" ;;
    *) echo "with-cpu-hog: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
shift
[[ $# -gt 0 ]] || { echo "with-cpu-hog: no command" >&2; exit 2; }

# The cores this process may use, one number each ("0-3,8" -> 0 1 2 3 8).
allowed=()
list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
IFS=, read -ra ranges <<<"$list"
for range in "${ranges[@]}"; do
  first=${range%-*} last=${range#*-}
  for ((cpu = first; cpu <= last; cpu++)); do allowed+=("$cpu"); done
done
((cores > ${#allowed[@]})) && cores=${#allowed[@]}
chosen=("${allowed[@]: -cores}")
set_list=$(IFS=,; echo "${chosen[*]}")

hogs=()
cleanup() {
  for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${hogs[@]}"; do wait "$pid" 2>/dev/null; done
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Each loop also ends by itself once this script has gone, however it went: ctest ends a row
# that runs past its limit with SIGKILL, which no trap here sees, and loops left running would
# starve every row after it.
for ((n = 0; n < 2 * cores; n++)); do
  setsid taskset -c "$set_list" nice -n 19 sh -c 'while kill -0 "$1" 2>/dev/null; do :; done' sh "$$" &
  hogs+=($!)
done
echo "with-cpu-hog: on cores $set_list beside ${#hogs[@]} busy loops" >&2

taskset -c "$set_list" "$@"
