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

# The sanitised build is made while the Release suite runs, at the lowest
# priority: it takes the CPU time the suite leaves, which is a third of it
# on two cores, and the suite's windows and timings barely feel it. -O0
# -g1: the sanitizers' stack traces, at half the compile time of -O1.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1" \
  -DBENCH_SANITIZE=ON
nice -n 19 cmake --build build-sanitize -j"$jobs" >build-sanitize/build.log 2>&1 &
builder=$!
release=0
(cd build && run_under_xvfb ctest --output-on-failure --label-exclude arithmetic) || release=$?
if ! wait "$builder"; then
  cat build-sanitize/build.log >&2
  exit 1
fi
cat build-sanitize/build.log
[ "$release" -eq 0 ] || exit "$release"

# The statistics' tests, plain arithmetic, run beside the sanitised suite at
# the lowest priority, in the CPU time that its tests leave while they wait
# on windows and clocks.
(cd build && nice -n 19 ctest --output-on-failure --label-regex arithmetic >arithmetic.log 2>&1) &
arithmetic=$!

# The Python scripts' tests ran against the Release build; they add nothing
# here. The pages' tests run again: they run the sanitised program. So do
# the statistics' tests, but not their simulations: those repeat, many
# thousand times over, arithmetic that the other tests of the statistics
# reach. Mesa's GL driver is preloaded so that it is never unloaded: what it
# keeps until exit then stays reachable instead of showing as a leak of no
# module.
sanitized=0
(cd build-sanitize && run_under_xvfb env \
  LD_PRELOAD="$(find /usr/lib -name swrast_dri.so -print -quit)" \
  ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --exclude-regex '^Scripts$|^[A-Za-z]+Simulation\.') || sanitized=$?
wait "$arithmetic" || sanitized=$?
cat build/arithmetic.log
exit "$sanitized"
