#!/usr/bin/env bash
# Records the replays kept under tests/replays again, with the checksums of their pictures. Run it on purpose,
# after a change that is meant to alter what a player sees or earns for the same input (ctest then fails with
# the first frame that differs, or refuses replays recorded with other content).
#   scripts/record-replays.sh [BUILD_FOLDER]      (default build/release; build it first)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
encore="$build/app/encore"
out=tests/replays
[ -x "$encore" ] || { echo "no $encore: build the game first (cmake --build --preset release)" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen

echo "a whole day from a fresh start: three levels, the finale, the unlock panel"
"$encore" --headless --autoplay --days 1 --seed 7 --data-dir "$work/day" --record "$out/day-one.replay" >/dev/null

echo "a run killed in the middle of the day's finale"
killed="$out/killed-mid-show.replay"
rm -f "$killed"
"$encore" --headless --autoplay --days 1 --seed 5 --data-dir "$work/killed" --record "$killed" >/dev/null 2>&1 &
pid=$!
# The third show is the finale; ten seconds into it, coins have landed and more are on their way.
frames_into_finale() {
    awk '/ check phase show /{ if (++shows == 3) start = $1 } { last = $1 } END { print (start ? last - start : 0) }' \
        "$killed" 2>/dev/null || echo 0
}
until [ "$(frames_into_finale)" -ge 600 ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the run ended before its finale" >&2; exit 1; }
    sleep 0.1
done
kill -9 "$pid"
wait "$pid" 2>/dev/null || true

echo "a second run from the store the killed one left"
"$encore" --headless --autoplay --levels 2 --seed 6 --data-dir "$work/killed" --record "$out/after-the-kill.replay" \
    >/dev/null

# A few pictures of each: in the middle of the first show, in the finale, on the unlock panel (where the replay
# gets that far).
for replay in "$out"/*.replay; do
    frames="$(awk '
        / check phase show /{ if (!first) first = $1 + 300; last = $1 + 700 }
        / check phase unlock panel /{ if (!unlock) unlock = $1 + 90 }
        { end = $1 }
        END {
            n = split(first " " last " " unlock, f, " ")
            out = ""
            for (i = 1; i <= n; ++i) if (f[i] > 0 && f[i] < end) out = out (out == "" ? "" : ",") f[i]
            print out
        }' "$replay")"
    shots="${replay%.replay}.shots"
    : >"$shots"
    [ -n "$frames" ] || continue
    "$encore" --replay "$replay" --headless --data-dir "$work/shots-$(basename "$replay")" \
        --screenshot-at "$frames" --screenshot "$work/shot.png" >/dev/null
    for frame in ${frames//,/ }; do
        echo "$frame $(sha256sum "$work/shot-$frame.png" | cut -d' ' -f1)" >>"$shots"
    done
done
echo "recorded: $(ls "$out"/*.replay | tr '\n' ' ')"
