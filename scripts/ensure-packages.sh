# shellcheck shell=bash
# Sourced by ./run and ./test: makes sure the Debian packages the build needs are there.
# As root it installs what is missing; otherwise it prints the apt-get line and stops.
# With ZOZIZAVI_SKIP_PACKAGES=1, or on a system without dpkg-query, nothing is checked and
# CMake reports whatever is missing.

# What the editor and its tools need to build. (The lists are read by the scripts that
# source this file.)
# shellcheck disable=SC2034
editor_packages=(cmake make g++ pkg-config libncurses-dev)
# What the tests need on top: GoogleTest, libvterm for the end-to-end scenarios, clang for the
# fuzz targets, man to check the manual pages, dpkg-dev for the .deb's dependencies, lintian
# to check the .deb, shellcheck to check the scripts, git for the textconv scenario,
# dosfstools with fusefat for the saves on a FAT image, and ncurses-term for the terminal
# descriptions beyond the basic ones (xterm-direct, linux-16color).
# shellcheck disable=SC2034
test_packages=(libgtest-dev libvterm-dev clang man-db groff-base dpkg-dev lintian shellcheck git
               dosfstools fusefat ncurses-term)

packages_checked() {
  [[ ${ZOZIZAVI_SKIP_PACKAGES:-0} != 1 ]] && command -v dpkg-query >/dev/null
}

package_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

package_lists_updated=0
update_package_lists() {
  if ((package_lists_updated == 0)); then
    apt-get update -qq
    package_lists_updated=1
  fi
}

ensure_packages() {
  packages_checked || return 0
  local package missing=()
  for package in "$@"; do
    package_installed "$package" || missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    update_package_lists
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "These packages are missing. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# The sanitizer and libFuzzer runtimes of the installed clang: libclang-rt-N-dev for clang N,
# or libclang-common-N-dev on releases that still ship them there.
ensure_clang_runtime() {
  packages_checked || return 0
  local major package
  major=$(clang -dumpversion | cut -d. -f1)
  package=libclang-rt-$major-dev
  if ! package_installed "$package"; then
    [[ $(id -u) -eq 0 ]] && update_package_lists
    [[ -n $(apt-cache madison "$package" 2>/dev/null) ]] || package=libclang-common-$major-dev
  fi
  ensure_packages "$package"
}
