#!/usr/bin/env bash
# The coin fountains beside a Godot 3 scene doing the same work (bench/godot/Fountains.gd): runs bench_fountains
# of a release build and the Godot scene in turn, then prints each one's microseconds a frame and ours over
# Godot's, with the fountains on and off. Installs Debian's godot3-server when it is missing.
#
#     scripts/bench-godot.sh [build-dir]        # default: build/release
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
bench="$build/bench/fountains/bench_fountains"
[[ -x "$bench" ]] || { echo "no $bench: build the release preset first" >&2; exit 1; }

if ! command -v godot3-server >/dev/null; then
    sudo=""
    [[ "$(id -u)" -eq 0 ]] || sudo="sudo"
    $sudo apt-get install -y -o DPkg::Lock::Timeout=600 godot3-server >/dev/null
fi

ours="$(ENCORE_BENCH_PINNED=1 "$bench" | grep '^fountains_us_per_frame=')"
theirs="$(godot3-server --path "$here/bench/godot" --fixed-fps 60 2>/dev/null | grep '^godot_fountains_us_per_frame=')"
echo "ours:  $ours"
echo "godot: $theirs"
value() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$2"; }
awk -v on="$(value fountains_us_per_frame "$ours")" -v off="$(value idle_us_per_frame "$ours")" \
    -v gon="$(value godot_fountains_us_per_frame "$theirs")" -v goff="$(value godot_idle_us_per_frame "$theirs")" \
    'BEGIN { printf "fountains frame over godot'"'"'s: %.2f\nidle show frame over godot'"'"'s: %.2f\n", on / gon, off / goff }'
