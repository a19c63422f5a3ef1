#!/usr/bin/env bash
# Checks the Debian packages that cpack left in a build folder: lintian finds no error or
# warning in the package or its debug-symbols package, AppStream validates the installed tree
# (metainfo, desktop entry, icons), and the manual pages render without a warning.
#
#   packaging/check-deb.sh [build/release]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-build/release}

shopt -s nullglob
debs=("$dir"/velmora_*.deb)
ddebs=("$dir"/velmora-dbgsym_*.ddeb)
if [[ ${#debs[@]} -ne 1 || ${#ddebs[@]} -ne 1 ]]; then
  echo "check-deb: expected one velmora .deb and one velmora-dbgsym .ddeb in $dir" >&2
  exit 1
fi

echo "lintian ${debs[0]##*/} ${ddebs[0]##*/}"
report=$(lintian --display-info --fail-on error,warning "${debs[0]}" "${ddebs[0]}" 2>&1) ||
  { echo "$report" >&2; echo "check-deb: lintian reports errors or warnings" >&2; exit 1; }
if grep -q '^[EW]: ' <<<"$report"; then
  echo "$report" >&2
  echo "check-deb: lintian reports errors or warnings" >&2
  exit 1
fi
grep '^[IPX]: ' <<<"$report" || true

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "${debs[0]}" "$root"
appstreamcli validate-tree --no-net "$root"

"$here/check-man-page.sh" "$root"/usr/share/man/man1/velmora.1.gz \
                          "$root"/usr/share/man/man1/velmora-credentials.1.gz \
                          "$root"/usr/share/man/man1/velmora-station.1.gz
echo "check-deb: lintian, AppStream and the manual pages pass"
