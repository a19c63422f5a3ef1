#!/usr/bin/env bash
# Drops the epoch from the names of the packages cpack built in a folder
# ("velmora_1:2.01_amd64.deb" becomes "velmora_2.01_amd64.deb"), as Debian's archive names
# them: apt reads "name:..." as a package name with an architecture, not as a file.
#
#   packaging/deb-file-names.sh [build/release]
set -euo pipefail
dir=${1:-build/release}
shopt -s nullglob
for package in "$dir"/*_[0-9]*:*.deb "$dir"/*_[0-9]*:*.ddeb; do
  name=${package##*/}
  mv -f -- "$package" "$dir/${name%%_*}_${name#*:}"
done
