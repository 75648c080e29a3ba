#!/usr/bin/env bash
# Sets up, builds and runs the tests under their own virtual X server, in
# two builds: one with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, then the Release build. Each build's failures
# are reported, and the status is the last failure's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
. scripts/xvfb.sh

scripts/setup.sh
jobs=$(nproc)

# The sanitised build comes first, at full speed. -O0 -g1: the sanitizers'
# stack traces, at half the compile time of -O1.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1" \
  -DBENCH_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"

# The Release build is made while the sanitised suite runs, at the lowest
# priority: it takes the CPU time that the suite's tests leave while they
# wait on windows and clocks, about half of it on two cores, and they
# barely feel it.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
nice -n 19 cmake --build build -j"$jobs" >build/build.log 2>&1 &
builder=$!

# The Python scripts' tests run against the Release build only: they test
# the scripts. The pages' tests run in both: they run the program. So do
# the statistics' tests, but not their simulations, which repeat many
# thousand times over arithmetic that the other tests of the statistics
# reach; and the statistics' tests run beside the Release suite, below.
# Mesa's GL driver is preloaded so that it is never unloaded: what it keeps
# until exit then stays reachable instead of showing as a leak of no module.
sanitized_env=(env LD_PRELOAD="$(find /usr/lib -name swrast_dri.so -print -quit)"
  ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1
  LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
  UBSAN_OPTIONS=print_stacktrace=1)
status=0
(cd build-sanitize && run_under_xvfb "${sanitized_env[@]}" \
  ctest --output-on-failure --label-exclude arithmetic --exclude-regex '^Scripts$') || status=$?
if ! wait "$builder"; then
  cat build/build.log >&2
  exit 1
fi
cat build/build.log

# The statistics' tests, plain arithmetic with no window, run beside the
# Release suite at the lowest priority, in the CPU time its tests leave.
(
  failed=0
  (cd build-sanitize && nice -n 19 "${sanitized_env[@]}" ctest --output-on-failure --label-regex arithmetic \
    --exclude-regex 'Simulation\.') || failed=$?
  (cd build && nice -n 19 ctest --output-on-failure --label-regex arithmetic) || failed=$?
  exit "$failed"
) >build/arithmetic.log 2>&1 &
arithmetic=$!
(cd build && run_under_xvfb ctest --output-on-failure --label-exclude arithmetic) || status=$?
wait "$arithmetic" || status=$?
cat build/arithmetic.log
exit "$status"
