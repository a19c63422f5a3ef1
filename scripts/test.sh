#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test twice: in an
# optimised build and under AddressSanitizer with UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage says when it begins; the end prints how long each took (README: Time and size).
stages=()
stage_started=$SECONDS
stage_name=""
stage() {
  [[ -n "$stage_name" ]] && stages+=("$(printf '%5d s  %s' $((SECONDS - stage_started)) "$stage_name")")
  stage_name="$1"
  stage_started=$SECONDS
  echo "=== $1"
}
stage_times() {
  stage "" >/dev/null
  echo "=== stage times (wall clock), $((SECONDS / 60)) min $((SECONDS % 60)) s in all"
  printf '%s\n' "${stages[@]}"
}

stage "install what is missing"
scripts/install-deps.sh --test --windows
# Everything is installed now: a test that would skip for something missing fails instead.
export VELMORA_REQUIRE_ALL=1

# Formatting is checked, not remembered: every C++ file as .clang-format lays it out.
stage "format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

jobs=$(nproc)
release=$(. /etc/os-release && echo "$VERSION_CODENAME")

# The Windows Qt and libsodium (cross-built from Debian's sources into a cache outside the
# repository, once) take longest and are needed last: they build at the lowest priority beside
# the Linux stages, on the CPU time those leave idle. A process group of its own, so that it can
# be stopped as a whole, but not a session of its own: with the scheduler's autogroups a new
# session would get an equal share of the CPU whatever its nice value.
win_deps_log=$(mktemp)
set -m
nice -n 19 scripts/build-win-deps.sh </dev/null >"$win_deps_log" 2>&1 &
win_deps=$!
set +m
# The Debian 13 stage (skipped on Debian 13 itself) needs nothing from the host's stages. It
# runs after the host's package; with VELMORA_TRIXIE_BESIDE=1, on a machine of eight cores or
# more, it runs beside the host's stages from the start instead, on a third of the cores this
# process may use (its load rows then have two cores of their own), and reports at the same
# place. Not by default: beside it, the host's load rows failed more often on a busy machine.
# On a smaller machine it would only stretch the other stages' waits, the CPU being full anyway.
trixie=""
trixie_log=$(mktemp)
if [[ $release != trixie && ${VELMORA_TRIXIE_BESIDE:-0} == 1 ]] && ((jobs >= 8)); then
  share=$((jobs / 3))
  cpus=$(python3 -c 'import os, sys; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:int(sys.argv[1])])))' "$share")
  set -m
  VELMORA_TRIXIE_JOBS=$share taskset -c "$cpus" scripts/test-trixie.sh </dev/null >"$trixie_log" 2>&1 &
  trixie=$!
  set +m
fi
# Otherwise its root (made once, then cached) is made beside the host's stages from the start:
# mostly downloads and unpacking, it waits on the network and the disk more than on the CPU, and
# made after the host's stages it was the longest wait of a first run.
trixie_root=""
trixie_root_log=$(mktemp)
if [[ $release != trixie && -z $trixie ]]; then
  set -m
  nice -n 10 scripts/test-trixie.sh --root-only </dev/null >"$trixie_root_log" 2>&1 &
  trixie_root=$!
  set +m
fi
asan_build=""
asan_log=$(mktemp)
finish() {
  status=$?
  kill -- -"$win_deps" 2>/dev/null || true
  # (A paused build takes the signal only once it runs again.)
  kill -CONT -- -"$win_deps" 2>/dev/null || true
  # (Each kill may find its group gone: not a failure, and no reason to skip the stage times.)
  [[ -n "$asan_build" ]] && { kill -- -"$asan_build" 2>/dev/null || true
                              kill -CONT -- -"$asan_build" 2>/dev/null || true; }
  [[ -n "$trixie" ]] && { kill -- -"$trixie" 2>/dev/null || true; }
  [[ -n "$trixie_root" ]] && { kill -- -"$trixie_root" 2>/dev/null || true; }
  rm -f "$win_deps_log" "$asan_log" "$trixie_log" "$trixie_root_log"
  stage_times
  exit "$status"
}
trap finish EXIT
# (bash runs the EXIT trap on a signal only when the signal has a trap of its own: stopped from
# outside, the builds and the root beside would otherwise run on.)
trap 'exit 143' TERM
trap 'exit 130' INT

stage "dev: configure and build"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
# The sanitizer build needs nothing from the optimised tests: it builds beside them, behind
# them in priority, so that the tests' waits are not stretched by it more than by the load
# rows' own hog.
cmake --preset asan >/dev/null
set -m
nice -n 10 cmake --build --preset asan -j "$jobs" </dev/null >"$asan_log" 2>&1 &
asan_build=$!
set +m
# The optimised tests, with the load rows (label "load": the desktop-driving rows again on two
# cores beside a CPU hog).
stage "dev: tests (the asan build beside them)"
ctest --preset dev -j "$jobs" -LE load
# The load rows after the others, each given a second run if the first fails: a failure there
# is printed in full above the second run, and the output says how many passed only then. The
# builds beside them are paused meanwhile: the rows put the program beside a hog of their own,
# and on a small machine a compiler on the same cores besides starved the shells past every
# limit.
pause_builds() {
  kill -STOP -- -"$win_deps" 2>/dev/null || true
  [[ -z "$asan_build" ]] || kill -STOP -- -"$asan_build" 2>/dev/null || true
}
resume_builds() {
  kill -CONT -- -"$win_deps" 2>/dev/null || true
  [[ -z "$asan_build" ]] || kill -CONT -- -"$asan_build" 2>/dev/null || true
}
pause_builds
load_status=0
ctest --preset dev -j "$jobs" -L load --repeat until-pass:2 || load_status=$?
resume_builds
((load_status == 0)) || exit "$load_status"
stage "asan: the rest of its build"
if ! wait "$asan_build"; then
  tail -n 60 "$asan_log"
  echo "asan: the build failed" >&2
  exit 1
fi
asan_build=""
# The load rows once only: under the sanitizers they would measure the sanitizers.
stage "asan: tests"
ctest --preset asan -j "$jobs" -LE load

# The Debian package: built, checked with lintian, AppStream and man, installed on this
# machine (where man must find its pages), and started from its desktop entry.
stage "package: build, check, install, start from the desktop entry"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
rm -f build/release/velmora_*.deb build/release/velmora-dbgsym_*.ddeb
(cd build/release && cpack -G DEB >/dev/null)
packaging/deb-file-names.sh build/release
packaging/check-deb.sh build/release
deb=$(ls build/release/velmora_*.deb)
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -o DPkg::Lock::Timeout=600 -y -qq \
  --no-install-recommends "./$deb" >/dev/null
man -w velmora velmora-credentials >/dev/null
tests/x11/x-session.sh --wm -- tests/x11/desktop_entry_smoke.sh
# The same suite and package on Debian 13, in a root of its own.
if [[ -n $trixie ]]; then
  stage "Debian 13: the suite and package in a root of its own (beside the stages above)"
  trixie_status=0
  wait "$trixie" || trixie_status=$?
  trixie=""
  cat "$trixie_log"
  ((trixie_status == 0)) || { echo "Debian 13: the stage failed (above)" >&2; exit 1; }
elif [[ $release != trixie ]]; then
  stage "Debian 13: the suite and package in a root of its own"
  root_status=0
  wait "$trixie_root" || root_status=$?
  trixie_root=""
  cat "$trixie_root_log"
  ((root_status == 0)) || { echo "Debian 13: making its root failed (above)" >&2; exit 1; }
  # Its load rows too run beside their own hog only: on a machine of fewer than eight cores the
  # Windows build waits while they run, told by the stage's own lines where they begin and end.
  trixie_status=0
  scripts/test-trixie.sh | while IFS= read -r line; do
    printf '%s\n' "$line"
    if ((jobs < 8)); then
      case $line in
        "=== trixie: dev: load rows"*) pause_builds ;;
        "=== trixie: "*) resume_builds ;;
      esac
    fi
  done || trixie_status=$?
  resume_builds
  ((trixie_status == 0)) || exit "$trixie_status"
fi

# Windows: Qt and libsodium cross-built for Windows from Debian's sources (once, into a cache
# outside the repository), the program and its ZIP cross-built with mingw-w64, and the core
# suite, the Win32 layer, the sound cues and the packaged program tested under wine.
stage "windows: Qt and libsodium for Windows (built beside the Linux stages, cached after)"
if ! wait "$win_deps"; then
  tail -n 60 "$win_deps_log"
  echo "windows: building Qt or libsodium for Windows failed" >&2
  exit 1
fi
cat "$win_deps_log"
stage "windows: configure, build, package"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
(cd build/windows && cpack -G ZIP >/dev/null)
cmake --build --preset windows --target msi >/dev/null
stage "windows: tests under wine"
ctest --preset windows
