#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour sanitizers) in build/fuzz and runs each
# for SECONDS (default 60), seeded from the test fixtures and the shipped content, FUZZ_JOBS of them at a time
# (default: half the cores). A finding stops its target with the crashing input kept in
# build/fuzz/findings/<target>/; turn each into a fixture of a regular test.
#   scripts/fuzz.sh 300
#   FUZZ_JOBS=1 scripts/fuzz.sh 60        # one after another
set -euo pipefail

seconds="${1:-60}"
case "$seconds" in '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;; esac
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/fuzz"
jobs="${FUZZ_BUILD_JOBS:-8}"
cores="$(nproc 2>/dev/null || echo 2)"
parallel="${FUZZ_JOBS:-$(( cores / 2 > 0 ? cores / 2 : 1 ))}"
case "$parallel" in '' | *[!0-9]* | 0) echo "FUZZ_JOBS must be a whole number above 0" >&2; exit 2 ;; esac

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DENCORE_SANITIZE=address,undefined -DENCORE_FUZZ=ON -DENCORE_BUILD_TESTS=OFF -DENCORE_BUILD_BENCH=OFF >/dev/null
targets=(fuzz_model fuzz_texture fuzz_font fuzz_wav fuzz_ogg fuzz_prefs fuzz_json_assets fuzz_tables fuzz_language
  fuzz_scene)
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# Seeds: the fixtures of the tests (and the shipped content) of each kind, and the hand-made inputs of fuzz/corpus
# (files nested tens of thousands deep, which once overflowed the stack).
seeds_for() {
  case "$1" in
    fuzz_model) find "$root/tests" "$root/content" -name '*.gltf' -o -name '*.glb' ;;
    fuzz_texture) find "$root/tests" -name '*.png' -o -name '*.tga' ;;
    fuzz_font) ls /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 2>/dev/null || true ;;
    fuzz_wav) find "$root/tests" -name '*.wav' ;;
    fuzz_ogg) find "$root/tests" -name '*.ogg' ;;
    fuzz_prefs) find "$root/tests" -name '*.sqlite3' ;;
    fuzz_json_assets) find "$root/tests" "$root/content" -name '*.json' | head -200; find "$root/fuzz/corpus" -name '*.json' ;;
    fuzz_tables) find "$root/tests" "$root/content" -name '*.csv' ;;
    fuzz_language) find "$root/tests/game/localization" "$root/content" -maxdepth 1 -name '*.txt' ;;
    fuzz_scene) find "$root/tests" "$root/content" "$root/fuzz/corpus" -name '*.scene.json' -o -name '*.template.json' ;;
  esac
}

# One target: its summary (or its finding) goes to <target>.result; it returns 1 on a finding.
run_target() {
  local target="$1" corpus="$build/corpus/$1" findings="$build/findings/$1"
  local log="$build/findings/$1.log" result="$build/findings/$1.result"
  mkdir -p "$corpus" "$findings"
  while IFS= read -r seed; do [ -f "$seed" ] && cp -f "$seed" "$corpus/"; done < <(seeds_for "$target")
  # The loaders' error lines go to the log beside the findings; only the summary is shown.
  if ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -max_len=1048576 -timeout=10 -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1; then
    grep -aE '^stat::number_of_executed_units|^Done' "$log" >"$result" || true
    return 0
  fi
  { tail -n 40 "$log"; echo "$target: FINDING, see $findings and $log"; } >"$result"
  return 1
}

echo "== ${#targets[@]} targets, ${seconds}s each, $parallel at a time"
status=0
report() {  # prints one finished target's result
  local target="$1"
  if [ "$(cat "$build/findings/$target.rc" 2>/dev/null)" = 0 ]; then
    echo "== $target"
    cat "$build/findings/$target.result"
  else
    echo "== $target" >&2
    cat "$build/findings/$target.result" >&2
    status=1
  fi
}
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  rm -f "$build/findings/$target.rc"
  (
    rc=0
    run_target "$target" || rc=$?
    echo "$rc" >"$build/findings/$target.rc"
  ) &
done
wait
for target in "${targets[@]}"; do report "$target"; done
exit $status
