#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any are missing.
# Sourced by run.sh and test.sh; safe to run again (it does nothing when all is there).
set -euo pipefail

ENCORE_PACKAGES=(
  cmake ninja-build ccache g++ clang lld pkg-config
  libsdl2-dev libepoxy-dev libgles-dev libegl-dev libgl1-mesa-dri
  libglm-dev libtweeny-dev libtinygltf-dev libstb-dev nlohmann-json3-dev
  libpng-dev libvorbis-dev libfreetype-dev
  libsqlite3-dev sqlite3 libfmt-dev libspdlog-dev libcli11-dev libcereal-dev libzip-dev zipcmp zipmerge ziptool
  libgtest-dev libgmock-dev libbenchmark-dev libcsv-dev
  fonts-dejavu-core
)

# The packages of the list that are not installed, on one line (empty when all are).
encore_missing_from() {
  local missing=()
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  echo "${missing[@]:-}"
}

# Installs the listed packages that are missing when run as root; otherwise prints the apt-get line and fails.
# Usage: encore_apt_install "WHAT NEEDS THEM" PACKAGE...
encore_apt_install() {
  local what="$1" missing
  shift
  missing=$(encore_missing_from "$@")
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$what: these Debian packages are missing. Install them with:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    return 1
  fi
  echo "Installing missing packages: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 $missing
}

# The Khronos glTF validator (npm package) for the art tests, in build/tools; without npm the tests say they
# skip it. Pinned, so every machine validates alike.
ENCORE_GLTF_VALIDATOR="gltf-validator@2.0.0-dev.3.10"
encore_install_node_tools() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  [ -d "$root/build/tools/node_modules/gltf-validator" ] && return 0
  if ! command -v npm >/dev/null 2>&1; then
    echo "npm is not installed: the glTF validator test will be skipped" >&2
    return 0
  fi
  mkdir -p "$root/build/tools"
  npm install --prefix "$root/build/tools" --no-audit --no-fund --silent "$ENCORE_GLTF_VALIDATOR" ||
    echo "could not install $ENCORE_GLTF_VALIDATOR: the glTF validator test will be skipped" >&2
}

encore_install_deps() {
  encore_install_node_tools
  encore_apt_install "Encore" "${ENCORE_PACKAGES[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  encore_install_deps
fi
