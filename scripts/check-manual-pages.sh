#!/usr/bin/env bash
# Renders each manual page given as it will be read, and fails on any warning of man or
# groff, or on a page whose title is not the name of its file.
set -euo pipefail
status=0
for page in "$@"; do
  name=$(basename "$page" .1)
  # In a locale every system has, so that only the page itself can cause a warning.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [[ -n $warnings ]]; then
    echo "$page: warnings from man:" >&2
    echo "$warnings" >&2
    status=1
  fi
  title=$(sed -n 's/^\.TH \([^ ]*\) .*/\1/p' "$page" | sed 's/\\-/-/g')
  if [[ $title != "${name^^}" ]]; then
    echo "$page: the page is titled '$title', not ${name^^}" >&2
    status=1
  fi
done
exit "$status"
