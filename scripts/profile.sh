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
# A function is named by its workload and side: SpritesSDL, AlphaSpritesSFML,
# StaticTextAllegro. (The SDL2 side's run in a runner of their own.)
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
for function in "${functions[@]}"; do
  # SpritesSDL -> sprites on sdl, AlphaSpritesSFML -> alpha-sprites on sfml
  side=$(grep -oE '(SDL|SFML|Allegro)$' <<<"$function" | tr '[:upper:]' '[:lower:]') || {
    echo "profile.sh: $function: not a test function of the SDL, SFML or Allegro side" >&2
    exit 2
  }
  test=$(sed -E 's/(SDL|SFML|Allegro)$//; s/([a-z])([A-Z])/\1-\2/g' <<<"$function" | tr '[:upper:]' '[:lower:]')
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
