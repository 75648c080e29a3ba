#!/usr/bin/env bash
# Sets up and builds the benchmark in Release mode into build/, with the
# input files it reads, and nothing else (not the tests, not the snapshot
# tool). Extra Debian packages to install may be named. cmake's lines go to
# the error stream.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh "$@"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >&2
cmake --build build -j"$(nproc)" --target sdl-sfml-bench >&2
