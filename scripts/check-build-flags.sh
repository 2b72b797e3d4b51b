#!/usr/bin/env bash
# Checks the order of the compile flags of a Release build: the project's hardening first,
# then the flags a packager gives in CFLAGS and CXXFLAGS, so that the packager's win; and a
# packager's _FORTIFY_SOURCE alone, without the project's -D_FORTIFY_SOURCE=2 before it.
# Only configures: nothing is built.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-build-flags: $*" >&2
  exit 1
}

# The compile line of the first C++ source in the build folder's compile commands.
first_command() {
  sed -n 's/^ *"command": "\(.*\)",\{0,1\}$/\1/p;T;q' "$1/compile_commands.json"
}

configure() {
  local dir=$1
  shift
  env "$@" cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
}

configure "$work/plain"
plain=$(first_command "$work/plain")
[[ $plain == *"-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 "* ]] ||
  fail "a build without a packager's flags is not fortified: $plain"

packager='-D_FORTIFY_SOURCE=3 -fstack-protector-all'
configure "$work/packaged" CFLAGS="$packager" CXXFLAGS="$packager"
packaged=$(first_command "$work/packaged")
[[ $packaged != *"_FORTIFY_SOURCE=2"* ]] ||
  fail "the project's _FORTIFY_SOURCE stands beside the packager's: $packaged"
[[ $packaged == *"-fstack-protector-strong"*"$packager"* ]] ||
  fail "the packager's flags do not come after the project's: $packaged"
echo "check-build-flags: the packager's flags come after the project's"
