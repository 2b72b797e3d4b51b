#!/usr/bin/env bash
# Checks what a configured and built build folder installs and packages:
# `cmake --install` into a new folder must give every program that has a manual page in doc/,
# with that page, and the documents; `cpack -G DEB` must give a package of those files under
# /usr in Debian's form (manual pages compressed, a copyright file in place of LICENSE, a
# changelog), with its control fields and a dependency on ncurses' terminfo library (the
# editor's screen writer reads the terminal's description with it), whose programs are all
# hardened, and which lintian accepts without an error or a warning.
set -euo pipefail
build=${1:?usage: check-package.sh BUILD_DIR}

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
source_dir=$(cache_value zozizavi_SOURCE_DIR)
version=$(cache_value CMAKE_PROJECT_VERSION)

# Relative to the prefix: each doc/NAME.1 stands for the program NAME and its page.
expected_files=(share/doc/zozizavi/README.md share/doc/zozizavi/LICENSE share/doc/zozizavi/MOX.TXT)
for document in "$source_dir"/doc/*.md; do
  expected_files+=("share/doc/zozizavi/doc/$(basename "$document")")
done
for page in "$source_dir"/doc/*.1; do
  name=$(basename "$page" .1)
  expected_files+=("bin/$name" "share/man/man1/$name.1")
done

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
for program in "$prefix"/bin/*; do
  name=$(basename "$program")
  [[ $("$program" --version) == "$name $version" ]] ||
    fail "the installed $name does not answer --version with $version"
done
# The list the README's uninstall line reads names exactly the files installed.
installed_list=$build/installed_files.txt
find "$prefix" -type f | sort >"$work/installed"
sort "$installed_list" | diff -u "$work/installed" - >&2 ||
  fail "$installed_list does not name exactly what cmake --install installed (- installed, + listed)"
cp "$installed_list" "$work/installed-list"
echo "cmake --install: $(find "$prefix" -type f | wc -l) files, as expected"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB failed"; }
cmp -s "$installed_list" "$work/installed-list" ||
  fail "cpack changed $installed_list: the uninstall line would remove the package's files"
debs=("$work"/package/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb"
deb=${debs[0]}

# The package holds the installed files under /usr, the manual pages compressed, the
# copyright file in place of LICENSE, and the changelog; no more and no fewer.
{
  (cd "$prefix" && find . -type f) | sed -e 's|^\./|./usr/|' -e 's|^\./usr/share/man/.*|&.gz|' \
    -e '\|^\./usr/share/doc/zozizavi/LICENSE$|d'
  echo ./usr/share/doc/zozizavi/copyright
  echo ./usr/share/doc/zozizavi/changelog.gz
} | sort >"$work/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/packaged"
diff -u "$work/expected" "$work/packaged" >&2 ||
  fail "the .deb does not hold what cmake --install installs, in Debian's form (- expected, + packaged)"

unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
for page in "$prefix"/share/man/man1/*; do
  packaged_page=$unpacked/usr/share/man/man1/$(basename "$page").gz
  zcat "$packaged_page" | cmp -s - "$page" || fail "$packaged_page does not unpack to its page"
done
zcat "$unpacked/usr/share/doc/zozizavi/changelog.gz" | head -n 1 | grep -q "^zozizavi ($version) " ||
  fail "the packaged changelog does not begin with version $version"

# Each program as Debian's hardening asks: position-independent, its relocations resolved at
# start into a table made read-only, a stack protector, and libc calls checked for size.
# The fortified calls are looked for in a g++ build only: glibc fortifies the printf family
# of C++ code only for g++ (its wrappers need __builtin_va_arg_pack), and the program's other
# calls that have a checked variant write into storage whose size neither compiler sees.
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER_ID "\(.*\)")$/\1/p' \
  "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
fortified="and fortified calls"
[[ $compiler == GNU ]] || fortified="(fortified calls not looked for: built with $compiler)"
for program in "$unpacked"/usr/bin/*; do
  name=$(basename "$program")
  readelf -dW "$program" >"$work/dynamic"
  readelf -lW "$program" >"$work/segments"
  readelf --dyn-syms -W "$program" >"$work/symbols"
  grep -q 'FLAGS_1).*PIE' "$work/dynamic" || fail "$name is not a position-independent executable"
  grep -q GNU_RELRO "$work/segments" || fail "$name has no GNU_RELRO segment"
  grep -Eq 'BIND_NOW|FLAGS_1).* NOW' "$work/dynamic" || fail "$name is not linked with BIND_NOW"
  grep -q ' __stack_chk_fail' "$work/symbols" || fail "$name has no stack protector"
  [[ $compiler != GNU ]] || grep -Eq ' __[a-z0-9_]+_chk(@|$)' "$work/symbols" ||
    fail "$name calls no fortified function"
done
echo "hardening: $(find "$unpacked/usr/bin" -type f | wc -l) programs with PIE, RELRO, BIND_NOW," \
  "stack protector $fortified"

# Control-flow protection, where the compiler has it for the target (x86). The linker marks
# a program IBT and SHSTK only when every object it links is marked, the C runtime's start
# files too; where those carry no mark (Debian 12), the program's own objects must.
if grep -q '^ZOZIZAVI_CXX_HAS_CF_PROTECTION:INTERNAL=1$' "$build/CMakeCache.txt"; then
  has_cet_note() { readelf -nW "$1" 2>/dev/null | grep -q 'x86 feature:.*IBT.*SHSTK'; }
  start_files=$(${CC:-gcc} -print-file-name=Scrt1.o)
  if has_cet_note "$start_files"; then
    for program in "$unpacked"/usr/bin/*; do
      has_cet_note "$program" || fail "$(basename "$program") has no IBT/SHSTK note"
    done
    echo "control-flow protection: every program carries the IBT/SHSTK note"
  else
    objects=0
    while IFS= read -r -d '' object; do
      has_cet_note "$object" || fail "${object#"$build"/} has no IBT/SHSTK note"
      objects=$((objects + 1))
    done < <(find "$build/CMakeFiles" -path '*/src/*' -name '*.o' -print0)
    ((objects > 0)) || fail "no object files of the programs in $build"
    echo "control-flow protection: the IBT/SHSTK note on all $objects objects of the programs" \
      "(the C runtime's start files carry none, so the linked programs do not either)"
  fi
else
  echo "control-flow protection: not looked for (the compiler has no -fcf-protection here)"
fi

dpkg-deb -I "$deb" >"$work/info"
field() { sed -n "s/^ $1: //p" "$work/info"; }
[[ $(field Package) == zozizavi ]] || fail "the package is not named zozizavi"
[[ $(field Version) == "$version" ]] || fail "the package version is not $version"
[[ $(field Maintainer) == *' <'*@*'>' ]] || fail "the maintainer is not 'Name <address>'"
[[ -n $(field Section) ]] || fail "the package names no section"
[[ -n $(field Description) ]] || fail "the package has no description"
depends=$(field Depends)
[[ $depends == *libtinfo* ]] || fail "Depends does not name ncurses' terminfo library: '$depends'"
[[ $depends == *libc6* && $depends == *libstdc++6* ]] ||
  fail "Depends does not name the C and C++ runtimes: '$depends'"
echo "cpack -G DEB: $(basename "$deb"), Depends: $depends"

# Every tag is shown, down to the pedantic ones; only errors and warnings fail. Lintian's
# remark that it runs as root is left out.
lintian --info --display-info --pedantic --fail-on error,warning "$deb" \
  2> >(grep -v '^running with root privileges is not recommended!$' >&2) ||
  fail "lintian reports an error or a warning on $(basename "$deb")"
echo "lintian: no error and no warning"
