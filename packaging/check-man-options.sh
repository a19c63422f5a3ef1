#!/usr/bin/env bash
# Fails when a program's --help and its manual page name different long options, so that the
# page cannot fall behind the program.
#
#   packaging/check-man-options.sh PROGRAM PAGE
set -euo pipefail
program=${1:?usage: $0 PROGRAM PAGE}
page=${2:?usage: $0 PROGRAM PAGE}
options() { grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u; }
in_help=$(LC_ALL=C "$program" --help | options)
in_page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | options)
if [[ "$in_help" != "$in_page" ]]; then
  echo "man options: ${program##*/} --help and ${page##*/} differ (< help only, > page only):" >&2
  diff <(echo "$in_help") <(echo "$in_page") | grep '^[<>]' >&2
  exit 1
fi
echo "man options: ${page##*/} names every option of ${program##*/} --help: $(echo $in_help)"
