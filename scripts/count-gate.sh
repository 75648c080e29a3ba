#!/usr/bin/env bash
# Builds a library from a patch, counts it against its release in one count,
# and fails where the patched build does more work per frame: the CI step of
# docs/ci.md. Both builds draw in the same count, so the machine, the
# renderer and the program are the same for both; each test's "build against
# build" line gives the change, and under one past the noise the libraries
# and functions it moved in.
#
#   scripts/count-gate.sh --patch FILE [--patch FILE ...] [--define ARG ...]
#                         [--tests LIST] [--frames N] [--noise PERCENT] [--json FILE]
#                         SIDE NAME [VERSION]
#
# NAME [VERSION] is the library's source package and release, as
# scripts/library.sh takes them (sdl12-compat 1.2.68); --patch and --define
# customise the build as they do there. Both builds come from library.sh's
# cache, made there where missing. SIDE is the side that draws through the
# library (sdl, sdl2, sdl3). The count's defaults: the sprites and the static
# text, 5 frames, a noise of 0.5%; --json keeps the count (for the job's
# artefacts).
#
# The program is $SDL_SFML_BENCH, or build/sdl-sfml-bench beside this
# script's folder; without a DISPLAY it draws under a virtual X server.
# Exit status: the program's, 0 where the patched build did no more work
# past the noise, 4 where it did (the report's last lines say where), 3
# where nothing could be counted; 2 for bad input or a build that failed.
set -euo pipefail

fail() {
  echo "count-gate.sh: $*" >&2
  exit 2
}

usage="usage: count-gate.sh --patch FILE [--define ARG] [--tests LIST] [--frames N] [--noise PERCENT] [--json FILE] SIDE NAME [VERSION]"
scripts=$(cd "$(dirname "$0")" && pwd)
program=${SDL_SFML_BENCH:-$scripts/../build/sdl-sfml-bench}
customised=()
tests=sprites,static-text
frames=5
noise=0.5
json=()
while [ $# -gt 0 ]; do
  case $1 in
    --patch | --define | --tests | --frames | --noise | --json)
      [ $# -ge 2 ] || fail "$1: needs a value"
      case $1 in
        --patch) customised+=(--patch "$(realpath -m -- "$2")") ;;
        --define) customised+=(--define "$2") ;;
        # The program runs in its own folder, where its input files are.
        --json) json=(--json "$(realpath -m -- "$2")") ;;
        --tests) tests=$2 ;;
        --frames) frames=$2 ;;
        --noise) noise=$2 ;;
      esac
      shift 2 ;;
    -*) fail "unknown option: $1 ($usage)" ;;
    *) break ;;
  esac
done
[ $# -ge 2 ] && [ $# -le 3 ] || fail "$usage"
[ ${#customised[@]} -gt 0 ] || fail "no --patch or --define: the release would be counted against itself"
side=$1
shift
[ -x "$program" ] || fail "$program: no such program (build it, or set SDL_SFML_BENCH)"
program=$(realpath -- "$program")
# The program judges the side, and is asked before the builds, which take
# half a minute each where they are not in the cache yet.
asked=0
refusal=$("$program" --sides "$side" --env 2>&1 >/dev/null) || asked=$?
if [ "$asked" -eq 2 ]; then
  refusal=$(grep -m1 "^sdl-sfml-bench: " <<<"$refusal" || echo "$refusal" | head -n 1)
  refusal=${refusal#"sdl-sfml-bench: "}
  fail "${refusal% (see --help)}"
fi

# library.sh says what failed, and its status is this script's.
release=$("$scripts/library.sh" "$@") || exit
patched=$("$scripts/library.sh" "${customised[@]}" "$@") || exit

gated=("$program" --count instructions --sides "$side@$release,$side@$patched" --tests "$tests" --frames "$frames"
  --noise "$noise" --no-save --verbose --fail-on-regression ${json[@]+"${json[@]}"})
cd "$(dirname "$program")"
if [ -n "${DISPLAY:-}" ]; then
  exec "${gated[@]}"
fi
. "$scripts/xvfb.sh"
# A job cancelled signals this script alone: the program, its valgrinds
# and its X server would run on and write after the job ended. They run in
# a process group of their own that each such signal is passed on to, and
# the script waits for the program to finish as the signal has it.
set -m
run_under_xvfb "${gated[@]}" &
job=$!
set +m
for signal in HUP INT TERM; do
  trap 'kill -'"$signal"' -- -'"$job"' 2>/dev/null || :' "$signal"
done
status=0
wait "$job" || status=$?
# A wait cut short by a signal returns before the program is done.
while kill -0 "$job" 2>/dev/null; do
  status=0
  wait "$job" || status=$?
done
exit "$status"
