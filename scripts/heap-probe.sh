#!/usr/bin/env bash
# Shows what the C library's allocator costs each side's frames: for the
# sprites test, per frame, the brk calls (the heap handed back to the system
# and taken again), the page faults, and the median frame time, once with the
# program's own setting (freed memory kept) and once with the system's
# (--system-allocator). Counts are per frame between a 1 s and a 3 s trial,
# so that start-up work cancels out.
#
#   scripts/heap-probe.sh [SPRITES]     (default 250)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/xvfb.sh

scripts/build-program.sh strace

sprites=${1:-250}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd build

# frames SECONDS SIDE POLICY_FLAG: runs one trial; prints frames, brk calls
# and minor page faults of the whole process.
trial() {
  local seconds=$1 side=$2 flag=$3
  run_under_xvfb /usr/bin/time -f "%R" -o "$out/faults" \
    strace -f -c -e trace=brk -o "$out/strace" \
    ./sdl-sfml-bench --sides "$side" --tests sprites --sprites "$sprites" --seconds "$seconds" --no-wait $flag \
    --json "$out/trial.json" </dev/null >/dev/null 2>&1
  local frames brk
  frames=$(/usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["tests"][0]["runs"][0][sys.argv[2]]["frames"])' "$out/trial.json" "$side")
  brk=$(awk '$NF == "brk" { print $4 }' "$out/strace")
  echo "$frames ${brk:-0} $(tail -n 1 "$out/faults")"
}

median_ms() {
  local side=$1 flag=$2
  run_under_xvfb ./sdl-sfml-bench --sides "$side" --tests sprites --sprites "$sprites" --seconds 3 --no-wait $flag \
    --json "$out/plain.json" </dev/null >/dev/null 2>&1
  /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["tests"][0]["runs"][0][sys.argv[2]]["frame_ms"]["median"])' "$out/plain.json" "$side"
}

printf '%-18s %-5s %10s %12s %16s\n' allocator side "brk/frame" "faults/frame" "median frame ms"
for policy in keep-freed-memory system; do
  flag=""
  [ "$policy" = system ] && flag=--system-allocator
  for side in sdl sfml; do
    read -r f1 b1 p1 < <(trial 1 "$side" "$flag")
    read -r f3 b3 p3 < <(trial 3 "$side" "$flag")
    /usr/bin/python3 -c '
import sys
policy, side, f1, b1, p1, f3, b3, p3, ms = sys.argv[1:]
frames = int(f3) - int(f1)
per = lambda a, b: (int(b) - int(a)) / frames if frames > 0 else float("nan")
print(f"{policy:<18} {side:<5} {per(b1, b3):10.1f} {per(p1, p3):12.0f} {float(ms):16.1f}")
' "$policy" "$side" "$f1" "$b1" "$p1" "$f3" "$b3" "$p3" "$(median_ms "$side" "$flag")"
  done
done
