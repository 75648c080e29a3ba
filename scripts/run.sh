#!/usr/bin/env bash
# Sets up, builds (Release) and runs the benchmark, with the arguments given
# here. Without a display it runs under a virtual X server; the report still
# comes to this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/xvfb.sh

scripts/build-program.sh

cd build
if [ -n "${DISPLAY:-}" ]; then
  exec ./sdl-sfml-bench "$@"
fi
run_under_xvfb ./sdl-sfml-bench "$@"
