#!/usr/bin/env bash
# Set up, build and run every test. Usage: ./test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")"

source scripts/deps.sh
encore_install_deps
source scripts/browser-deps.sh
encore_install_browser_deps

preset="${ENCORE_PRESET:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)" "$@"
