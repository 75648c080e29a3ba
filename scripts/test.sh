#!/usr/bin/env bash
# Sets up, builds and runs the tests, under their own virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/xvfb.sh

scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

cd build
run_under_xvfb ctest --output-on-failure
