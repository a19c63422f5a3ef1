#!/usr/bin/env bash
# Installs a build folder with `cmake --install` under a prefix of its own and checks that
# every file of the package is there, that AppStream validates the tree and that the manual
# pages render.
#
#   packaging/check-install-tree.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr" >/dev/null

status=0
for file in bin/velmora bin/velmora-credentials bin/velmora-station \
            share/xsessions/velmora-station.desktop share/man/man1/velmora-station.1.gz \
            share/applications/org.velmora.Velmora.desktop \
            share/metainfo/org.velmora.Velmora.metainfo.xml \
            share/icons/hicolor/256x256/apps/org.velmora.Velmora.png \
            share/man/man1/velmora.1.gz share/man/man1/velmora-credentials.1.gz \
            share/doc/velmora/copyright share/doc/velmora/changelog.gz \
            share/gnome-shell/extensions/velmora@velmora.org/metadata.json \
            share/gnome-shell/extensions/velmora@velmora.org/extension.js \
            share/cinnamon/extensions/velmora@velmora.org/metadata.json \
            share/cinnamon/extensions/velmora@velmora.org/extension.js; do
  if [[ ! -s "$prefix/usr/$file" ]]; then
    echo "install tree: $file is missing" >&2
    status=1
  fi
done
[[ $status -eq 0 ]] || exit $status
appstreamcli validate-tree --no-net "$prefix" >/dev/null ||
  { appstreamcli validate-tree --no-net "$prefix" >&2; exit 1; }
"$here/check-man-page.sh" "$prefix"/usr/share/man/man1/*.1.gz
echo "install tree: complete, valid, manual pages render"
