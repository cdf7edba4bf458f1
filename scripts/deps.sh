#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any are missing.
# Sourced by run.sh and test.sh; safe to run again (it does nothing when all is there).
set -euo pipefail

ENCORE_PACKAGES=(
  cmake ninja-build ccache g++ pkg-config
  libsdl2-dev libepoxy-dev libgles-dev libegl-dev libgl1-mesa-dri
  libglm-dev libtweeny-dev libtinygltf-dev libstb-dev nlohmann-json3-dev
  libsqlite3-dev libfmt-dev libspdlog-dev libcli11-dev libcereal-dev libzip-dev zipcmp zipmerge ziptool
  libgtest-dev libgmock-dev libbenchmark-dev libcsv-dev
  fonts-dejavu-core
)

encore_missing_packages() {
  local missing=()
  for pkg in "${ENCORE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  echo "${missing[@]:-}"
}

encore_install_deps() {
  local missing
  missing=$(encore_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Encore needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y $missing" >&2
    return 1
  fi
  echo "Installing missing packages: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  # shellcheck disable=SC2086
  apt-get install -y -q --no-install-recommends $missing
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  encore_install_deps
fi
