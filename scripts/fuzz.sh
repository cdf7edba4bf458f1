#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers) in build/fuzz and runs each
# for SECONDS (default 60), seeded from the test fixtures. A finding stops with the crashing input kept in
# build/fuzz/findings/<target>/; turn each into a fixture of a regular test.
#   scripts/fuzz.sh 300
set -euo pipefail

seconds="${1:-60}"
case "$seconds" in '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;; esac
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
jobs="${FUZZ_BUILD_JOBS:-8}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DENCORE_SANITIZE=address,undefined -DENCORE_FUZZ=ON -DENCORE_BUILD_TESTS=OFF -DENCORE_BUILD_BENCH=OFF >/dev/null
targets=(fuzz_model fuzz_texture fuzz_font fuzz_wav fuzz_ogg fuzz_prefs fuzz_json_assets)
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# Seeds: the fixtures of the tests (and the shipped content) of each kind.
seeds_for() {
  case "$1" in
    fuzz_model) find "$root/tests" "$root/content" -name '*.gltf' -o -name '*.glb' ;;
    fuzz_texture) find "$root/tests" -name '*.png' -o -name '*.tga' ;;
    fuzz_font) ls /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 2>/dev/null || true ;;
    fuzz_wav) find "$root/tests" -name '*.wav' ;;
    fuzz_ogg) find "$root/tests" -name '*.ogg' ;;
    fuzz_prefs) find "$root/tests" -name '*.sqlite3' ;;
    fuzz_json_assets) find "$root/tests" "$root/content" -name '*.json' | head -200 ;;
  esac
}

status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  while IFS= read -r seed; do [ -f "$seed" ] && cp -f "$seed" "$corpus/" ; done < <(seeds_for "$target")
  echo "== $target: ${seconds}s"
  # The loaders' error lines go to the log beside the findings; only the summary is shown.
  log="$build/findings/$target.log"
  if ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -max_len=1048576 -timeout=10 -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1; then
    grep -aE '^stat::number_of_executed_units|^Done' "$log" || true
  else
    tail -n 40 "$log" >&2
    echo "$target: FINDING, see $findings and $log" >&2
    status=1
  fi
done
exit $status
