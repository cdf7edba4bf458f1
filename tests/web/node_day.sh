#!/usr/bin/env bash
# Plays a whole day by autoplay with one seed in the desktop build and in the web build under node, and fails
# with the first line where they differ: the phase lines (with the money), then the store afterwards (every key,
# kind and value), then the analytics events (without their wall-clock times).
# Usage: node_day.sh NATIVE_EXE WEB_MODULE ASSETS_DIR NODE SQLITE3 [SEED]
set -euo pipefail
native="$1" module="$2" assets="$3" node="$4" sqlite="$5" seed="${6:-7}"

if [ ! -f "$module" ]; then
  echo "no web build at $module (scripts/web-deps.sh, then cmake --preset web && cmake --build --preset web): skipped"
  exit 77
fi
for tool in "$node" "$sqlite"; do
  if [ ! -x "$tool" ]; then
    echo "node and sqlite3 are needed to run and read the web build's day (missing: '$tool')" >&2
    exit 1
  fi
done

# The module uses WebAssembly tail calls, which node has by default from version 20 on.
node_major=$("$node" -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "node $("$node" --version) is too old for the web build (it needs WebAssembly tail calls: node 20 or later)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One day, then what the run leaves: its lines, the store, the events.
play() {
  local name="$1"
  shift
  mkdir -p "$work/$name"
  if ! "$@" --assets "$assets" --autoplay --days 1 --seed "$seed" --data-dir "$work/$name/data" \
    >"$work/$name/out" 2>"$work/$name/err"; then
    echo "the $name day failed:" >&2
    tail -n 20 "$work/$name/err" >&2
    exit 1
  fi
  {
    # The phase lines; the other lines (the frames' wall times) differ from run to run.
    grep '^autoplay ' "$work/$name/out"
    echo "-- store"
    "$sqlite" -batch "$work/$name/data/prefs.sqlite3" "SELECT key, kind, value FROM prefs ORDER BY key"
    echo "-- events"
    sed 's/,"t":[-0-9.e+]*//' "$work/$name/data/analytics.jsonl"
  } >"$work/$name.txt"
}

play native "$native"
play web "$node" "$module"

if ! grep -q "^autoplay.*day 1 level 3" "$work/native.txt"; then
  echo "the desktop day did not reach its last level:" >&2
  cat "$work/native.txt" >&2
  exit 1
fi

if cmp -s "$work/native.txt" "$work/web.txt"; then
  echo "web day = desktop day: $(grep -c '^autoplay' "$work/native.txt") phase lines, $(sed -n '/^-- store$/,/^-- events$/p' "$work/native.txt" | grep -c '|') stored keys, seed $seed"
  exit 0
fi
line=$({ cmp "$work/native.txt" "$work/web.txt" 2>&1 || true; } | sed -n 's/.* line \([0-9]*\).*/\1/p')
if [ -z "$line" ]; then
  # One is a prefix of the other: the first line past the shorter one.
  line=$(($(wc -l <"$work/native.txt") < $(wc -l <"$work/web.txt") ? $(wc -l <"$work/native.txt") + 1 : $(wc -l <"$work/web.txt") + 1))
fi
echo "the web day differs from the desktop day (seed $seed) at line $line:" >&2
echo "  desktop: $(sed -n "${line}p" "$work/native.txt")" >&2
echo "  web:     $(sed -n "${line}p" "$work/web.txt")" >&2
exit 1
