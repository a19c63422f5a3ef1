#!/usr/bin/env bash
# Renders each manual page given (plain or gzipped) as man does on an 80-column UTF-8
# terminal and fails when groff warns about any of them.
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: $0 PAGE..." >&2; exit 2; }
status=0
for page in "$@"; do
  if [[ ! -s "$page" ]]; then
    echo "man page: $page is missing or empty" >&2
    status=1
    continue
  fi
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [[ -n "$warnings" ]]; then
    echo "man page: $page renders with warnings:" >&2
    echo "$warnings" >&2
    status=1
  fi
done
exit $status
