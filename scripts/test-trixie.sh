#!/usr/bin/env bash
# Runs the suite on Debian 13 (trixie) from a machine of another release: in a trixie root made
# with mmdebstrap from the archive this machine's own apt uses, entered with bubblewrap. There:
# install-deps, the format check, the dev build and every test label, and the package built,
# checked with lintian, installed and started from its desktop entry.
#
# The root, with everything install-deps.sh installs, is kept in a cache outside the repository
# and made again when install-deps.sh or the recipe number below changes. Each run works in a throw-away
# overlay above it, so the cached root stays as made. Nothing of the host is bound into the
# sandbox but read-only /sys, so removing the overlay or the cache can never reach the host.
#   VELMORA_TRIXIE_CACHE  the cache folder (default ~/.cache/velmora-trixie, root's own)
#   VELMORA_TRIXIE_JOBS   parallel jobs (default nproc)
# With --root-only it makes the root if it needs making, and stops there: the test command
# makes it beside the host's stages, its downloads and unpacking waiting on the network and the
# disk more than on the CPU.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${VELMORA_TRIXIE_CACHE:-$HOME/.cache/velmora-trixie}
jobs=${VELMORA_TRIXIE_JOBS:-$(nproc)}
# mmdebstrap and bubblewrap's overlay need root: through sudo, as install-deps.sh does.
[[ $(id -u) -eq 0 ]] ||
  exec sudo --preserve-env=VELMORA_TRIXIE_CACHE,VELMORA_TRIXIE_JOBS "$0" "$@"
command -v mmdebstrap >/dev/null && command -v bwrap >/dev/null ||
  { echo "test-trixie: needs mmdebstrap and bubblewrap (install-deps.sh --test)" >&2; exit 1; }

# Raise when make_root below changes, so a root made the old way is made again.
recipe=1
stamp="recipe $recipe, install-deps $(sha256sum <"$repo/scripts/install-deps.sh" | cut -c1-64)"

# This machine's Debian archive and its security archive, read from its apt sources (one-line
# and deb822 entries), so a machine behind a local mirror uses that mirror.
host_archives() {
  python3 - <<'EOF'
import glob, re
codename = dict(l.rstrip("\n").split("=", 1) for l in open("/etc/os-release") if "=" in l)
codename = codename.get("VERSION_CODENAME", "").strip('"')
found = {}
def note(uri, suite):
    if suite == codename:
        found.setdefault("main", uri)
    elif suite == codename + "-security":
        found.setdefault("security", uri)
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        lines = open(path).read().splitlines()
    except OSError:
        continue
    for line in lines:
        line = re.sub(r"\[[^]]*\]", " ", line.split("#", 1)[0]).split()
        if len(line) >= 3 and line[0] == "deb":
            note(line[1].rstrip("/"), line[2])
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in re.split(r"\n\s*\n", open(path).read()):
        fields = {}
        for line in stanza.splitlines():
            if ":" in line and not line.startswith(("#", " ", "\t")):
                key, value = line.split(":", 1)
                fields[key.strip().lower()] = value.split()
        if "deb" not in fields.get("types", []) or fields.get("enabled", ["yes"]) == ["no"]:
            continue
        for uri in fields.get("uris", []):
            for suite in fields.get("suites", []):
                note(uri.rstrip("/"), suite)
print(found.get("main", ""), found.get("security", ""))
EOF
}

# The sandbox: the root (the cached one, or an overlay above it), fresh /proc, /dev, /tmp and
# /run, a clean environment, and its own process, IPC and (unless asked for) network
# namespaces, so that its X servers and buses, abstract sockets included, are its own. In /run,
# logind's (empty) seat folder, as on a station: GNOME Shell offers its lock screen only there.
enter() { # root-option... -- command...
  local args=()
  while [[ $1 != -- ]]; do args+=("$1"); shift; done
  shift
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    LANG=C.UTF-8 TERM=dumb \
    bwrap "${args[@]}" --proc /proc --dev /dev --tmpfs /dev/shm --ro-bind /sys /sys \
    --perms 1777 --tmpfs /tmp --tmpfs /run --dir /run/systemd/seats --unshare-pid --unshare-ipc --unshare-uts \
    --hostname velmora-trixie --die-with-parent "$@"
}

# rm -rf only where nothing is mounted below: a mount left by an interrupted mmdebstrap would
# lead it into the host's /dev or /proc.
remove_tree() { # folder
  if findmnt -rn -o TARGET | awk -v d="$1" '$0 == d || index($0, d "/") == 1 { f = 1 } END { exit !f }'; then
    echo "test-trixie: something is still mounted below $1; not removing it" >&2
    return 1
  fi
  rm -rf "$1"
}

make_root() {
  local main security new=$cache/root.new
  read -r main security <<<"$(host_archives)"
  [[ -n $main ]] || { echo "test-trixie: no Debian archive in this machine's apt sources" >&2; exit 1; }
  local sources=("deb $main trixie main" "deb $main trixie-updates main")
  [[ -n $security ]] && sources+=("deb $security trixie-security main")
  echo "=== trixie: making the root from $main"
  remove_tree "$new"
  mkdir -p "$cache"
  mmdebstrap --quiet --variant=apt --include=ca-certificates trixie "$new" "${sources[@]}"
  cp /etc/resolv.conf "$new/etc/resolv.conf"
  cp "$repo/scripts/install-deps.sh" "$new/root/install-deps.sh"
  enter --bind "$new" / -- bash -c 'bash /root/install-deps.sh --test >/dev/null && apt-get clean'
  rm -f "$new/root/install-deps.sh"
  remove_tree "$cache/root"
  mv "$new" "$cache/root"
  echo "$stamp" >"$cache/root.stamp"
}

if [[ ! -d $cache/root || "$(cat "$cache/root.stamp" 2>/dev/null)" != "$stamp" ]]; then
  make_root
fi
if [[ ${1:-} == --root-only ]]; then
  echo "=== trixie: the root is ready, $((SECONDS / 60)) min $((SECONDS % 60)) s after this began"
  exit 0
fi

# The overlay's upper and work folders, with the source tree as git knows it (tracked files and
# new ones not ignored), copied in.
run=$(mktemp -d "$cache/run.XXXXXX")
trap 'remove_tree "$run"' EXIT
# Stopped from outside (the test command stops the stage when another stage fails), the overlay
# is removed too: bash runs the EXIT trap on a signal only when the signal has a trap of its own.
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -p "$run/upper/src" "$run/work"
# (safe.directory: under sudo, the tree is another user's.)
(cd "$repo" && git -c safe.directory="$repo" ls-files -z --cached --others --exclude-standard |
  xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
  tar --null -T - -cf -) | tar -xf - -C "$run/upper/src"

echo "=== trixie: install-deps, format, dev build and tests, package (jobs: $jobs)"
enter --overlay-src "$cache/root" --overlay "$run/upper" "$run/work" / --unshare-net \
  --chdir /src -- env VELMORA_JOBS="$jobs" VELMORA_REQUIRE_ALL=1 bash -euo pipefail -c '
  . /etc/os-release; echo "trixie: $PRETTY_NAME, $(g++ --version | head -n 1)"
  scripts/install-deps.sh --test
  echo "=== trixie: format"
  find . -path ./build -prune -o \( -name "*.cpp" -o -name "*.h" \) -print0 |
    xargs -0 clang-format --dry-run -Werror
  echo "=== trixie: dev: configure and build"
  cmake --preset dev >/dev/null
  cmake --build --preset dev -j "$VELMORA_JOBS"
  echo "=== trixie: dev: tests"
  # A failing test does not keep the package from being built and checked: both are reported.
  tests=passed
  ctest --preset dev -j "$VELMORA_JOBS" -LE load || tests=failed
  # (The test command pauses the builds beside this stage from this line to the next stage.)
  echo "=== trixie: dev: load rows"
  ctest --preset dev -j "$VELMORA_JOBS" -L load --repeat until-pass:2 || tests=failed
  echo "=== trixie: package: build, check, install, start from the desktop entry"
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$VELMORA_JOBS"
  (cd build/release && cpack -G DEB >/dev/null)
  packaging/deb-file-names.sh build/release
  packaging/check-deb.sh build/release
  deb=$(ls build/release/velmora_*.deb)
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null
  man -w velmora velmora-credentials >/dev/null
  tests/x11/x-session.sh --wm -- tests/x11/desktop_entry_smoke.sh
  [[ $tests == passed ]] || { echo "trixie: the package passes, but some tests failed (above)" >&2; exit 1; }
'
echo "=== trixie: passed, $((SECONDS / 60)) min $((SECONDS % 60)) s in all"
