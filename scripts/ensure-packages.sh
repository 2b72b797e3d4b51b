# Sourced by ./run and ./test: makes sure the Debian packages the build needs are there.
# As root it installs what is missing; otherwise it prints the apt-get line and stops.

required_packages=(cmake make g++ pkg-config libncurses-dev libvterm-dev libgtest-dev "$@")

missing_packages=()
for package in "${required_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing_packages+=("$package")
  fi
done

if ((${#missing_packages[@]} > 0)); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing_packages[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing_packages[@]}"
  else
    echo "These packages are missing. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing_packages[*]}" >&2
    exit 1
  fi
fi
