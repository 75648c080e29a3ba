#!/usr/bin/env bash
# Sets up, builds and runs the tests under their own virtual X server: first
# the Release build, then the whole suite again built with AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/xvfb.sh

scripts/setup.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
(cd build && run_under_xvfb ctest --output-on-failure)

# -O1 -g1: enough for the sanitizers' stack traces, and a third quicker to
# build than the usual -O2 -g.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DBENCH_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
# The Python scripts' tests ran against the Release build; they add nothing
# here. The pages' tests run again: they run the sanitised program. Mesa's GL
# driver is preloaded so that it is never unloaded: what it keeps
# until exit then stays reachable instead of showing as a leak of no module.
(cd build-sanitize && run_under_xvfb env \
  LD_PRELOAD="$(find /usr/lib -name swrast_dri.so -print -quit)" \
  ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --exclude-regex '^Scripts\.')
