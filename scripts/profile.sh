#!/usr/bin/env bash
# Measures how much of each test's work is the program's own code rather than
# the libraries it compares. Runs that test of the benchmark on that side
# alone under callgrind (two seconds), collecting only inside the named test
# function, and prints for each one the share of instructions executed in the
# benchmark's own binary: the rest is the library's, as a bare loop of the
# same calls would spend it.
#
#   scripts/profile.sh [TEST_FUNCTION ...]    (default: SpritesSDL SpritesSFML)
#
# A function is named by its workload and its side's key, in any case:
# SpritesSDL, AlphaSpritesSFML, StaticTextAllegro; the keys are the
# program's own (--env). (The SDL2 side's run in a runner of their own.)
#
# Mesa's rasteriser threads run beside the drawing thread; LP_NUM_THREADS=0
# keeps its work on the thread that draws, so it is counted with the test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/xvfb.sh

scripts/build-program.sh valgrind

functions=("$@")
[ ${#functions[@]} -eq 0 ] && functions=(SpritesSDL SpritesSFML)

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd build
program=$(realpath sdl-sfml-bench)
# The sides' keys, longest first, so that SDL2's is tried before SDL's.
keys=$(run_under_xvfb "$program" --env | awk '/^library / && !seen[$2]++ { print length($2), $2 }' | sort -rn | cut -d' ' -f2)
for function in "${functions[@]}"; do
  # SpritesSDL -> sprites on sdl, AlphaSpritesSFML -> alpha-sprites on sfml
  lower=$(tr '[:upper:]' '[:lower:]' <<<"$function")
  side=""
  for key in $keys; do
    if [ "${lower%"$key"}" != "$lower" ]; then side=$key; break; fi
  done
  [ -n "$side" ] || {
    echo "profile.sh: $function: not a test function of any side ($(echo $keys | tr ' ' ','))" >&2
    exit 2
  }
  workload=${function:0:$((${#function} - ${#side}))}
  test=$(sed -E 's/([a-z])([A-Z])/\1-\2/g' <<<"$workload" | tr '[:upper:]' '[:lower:]')
  run_under_xvfb env LP_NUM_THREADS=0 valgrind --tool=callgrind \
    --callgrind-out-file="$out/$function.out" --toggle-collect="$function(*)" \
    "$program" --sides "$side" --tests "$test" --seconds 2 --no-wait </dev/null >/dev/null 2>"$out/$function.log"
  callgrind_annotate --threshold=100 "$out/$function.out" 2>/dev/null |
    awk -v fn="$function" -v program="$program" '
      /^ *[0-9,]+ +\(/ && /\[/ {
        count = $1; gsub(",", "", count)
        object = $0; sub(/.*\[/, "", object); sub(/\].*/, "", object)
        total += count
        if (object == program) own += count
      }
      END {
        if (total == 0) { printf "%-22s no instructions collected\n", fn; exit }
        printf "%-22s %15.0f instructions, own code %12.0f = %.3f%%\n", fn, total, own, 100 * own / total
      }'
done
