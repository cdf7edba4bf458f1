#!/usr/bin/env bash
# Set up, build and play. With no display the game runs headless and writes a screenshot.
# Usage: ./run.sh [encore options...]   (./run.sh --help lists them)
set -euo pipefail
cd "$(dirname "$0")"

source scripts/deps.sh
encore_install_deps

cmake --preset release >/dev/null
cmake --build --preset release
game=build/release/app/encore

if [ "$#" -gt 0 ]; then
  exec "$game" "$@"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$game"
fi

mkdir -p out
echo "No display found: playing headless."
"$game" --headless --seconds 20 --data-dir out/data --screenshot out/encore.png
echo "Headless run finished. Screenshot: out/encore.png; log and saved progress: out/data/"
