#!/usr/bin/env bash
# Set up, build and run every test. Usage: ./test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")"

source scripts/deps.sh
source scripts/web-deps.sh
encore_install_deps
encore_install_web_deps
source scripts/browser-deps.sh
encore_install_browser_deps

preset="${ENCORE_PRESET:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
# The web build, whose day under node the tests compare with this build's day.
cmake --preset web >/dev/null
cmake --build --preset web
ctest --preset "$preset" -j "$(nproc)" "$@"
