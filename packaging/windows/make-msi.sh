#!/usr/bin/env bash
# Builds the MSI from a Windows build folder: installs it into a staging folder, lists the
# files for wixl and links them with velmora.wxs. wixl takes sources relative to the .wxs
# files, so everything is put together in the staging folder.
#   make-msi.sh BUILD_DIR VERSION OUT.msi
set -euo pipefail
build=$(cd "$1" && pwd) version=$2
out=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
here=$(cd "$(dirname "$0")" && pwd)
stage=$(mktemp -d "${TMPDIR:-/tmp}/velmora-msi.XXXXXX")
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/files" >/dev/null
cp "$here/velmora.wxs" "$build/app/velmora.ico" "$stage/"
cd "$stage"
find files -type f | LC_ALL=C sort |
  wixl-heat --prefix files/ --directory-ref INSTALLDIR --component-group Files \
    --var var.SourceDir --win64 >files.wxs
# The credentials tool's file, which the installer runs.
tool=$(sed -n 's|.*<File Id="\([^"]*\)".*/velmora-credentials.exe".*|\1|p' files.wxs)
[[ -n $tool ]] || { echo "make-msi: no velmora-credentials.exe among the files" >&2; exit 1; }
wixl --arch x64 -D SourceDir=files -D Win64=yes -D Version="$version" -D Icon=velmora.ico \
  -D ToolFile="$tool" -o "$out" velmora.wxs files.wxs
