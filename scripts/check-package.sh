#!/usr/bin/env bash
# Checks what a configured and built build folder installs and packages:
# `cmake --install` into a new folder must give every file below, each program with its
# manual page; `cpack -G DEB` must give a package of exactly those files under /usr, with
# its control fields and a dependency on ncurses.
set -euo pipefail
build=${1:?usage: check-package.sh BUILD_DIR}

# Relative to the prefix.
expected_files=(
  bin/zozizavi
  bin/zozizavi-init
  bin/zozizavi-print
  bin/zozizavi-check
  bin/zozizavi-history
  share/man/man1/zozizavi.1
  share/man/man1/zozizavi-init.1
  share/man/man1/zozizavi-print.1
  share/man/man1/zozizavi-check.1
  share/man/man1/zozizavi-history.1
  share/doc/zozizavi/README.md
  share/doc/zozizavi/LICENSE
  share/doc/zozizavi/MOX.TXT
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in "${expected_files[@]}"; do
  [[ -f $prefix/$file ]] || fail "cmake --install did not install $file"
done
for program in "$prefix"/bin/*; do
  [[ -x $program ]] || fail "$program is not executable"
  name=$(basename "$program")
  [[ -f $prefix/share/man/man1/$name.1 ]] || fail "$name is installed without a manual page"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ $("$prefix/bin/zozizavi" --version) == "zozizavi $version" ]] ||
  fail "the installed zozizavi does not answer --version with $version"
echo "cmake --install: $(find "$prefix" -type f | wc -l) files, as expected"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
debs=("$work"/package/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb"
deb=${debs[0]}

# The package holds the installed files under /usr, no more and no fewer.
(cd "$prefix" && find . -type f | sed 's|^\./|./usr/|' | sort) >"$work/installed"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/packaged"
diff -u "$work/installed" "$work/packaged" >&2 ||
  fail "the .deb does not hold what cmake --install installs (- installed, + packaged)"

dpkg-deb -I "$deb" >"$work/info"
field() { sed -n "s/^ $1: //p" "$work/info"; }
[[ $(field Package) == zozizavi ]] || fail "the package is not named zozizavi"
[[ $(field Version) == "$version" ]] || fail "the package version is not $version"
[[ -n $(field Maintainer) ]] || fail "the package names no maintainer"
[[ -n $(field Section) ]] || fail "the package names no section"
[[ -n $(field Description) ]] || fail "the package has no description"
depends=$(field Depends)
[[ $depends == *libncursesw* ]] || fail "Depends does not name ncurses: '$depends'"
[[ $depends == *libc6* && $depends == *libstdc++6* ]] ||
  fail "Depends does not name the C and C++ runtimes: '$depends'"
echo "cpack -G DEB: $(basename "$deb"), Depends: $depends"
