#!/usr/bin/env bash
# Runs a command under a virtual X server. Sourced, it defines
# run_under_xvfb for the sourcing script; run as a command
# (scripts/xvfb.sh PROGRAM [ARGUMENT ...]), it runs its arguments under one
# and exits with their status.
#
# -noreset keeps the server up when a test's window closes and its last
# client leaves: a reset at that moment refuses the next window's
# connection, and SFML aborts on that.
#
# The server is pinned to the first CPU this shell may use, and the command
# given back every one of them: the benchmark then finds the server's CPU and
# draws the SDL side's frames there, where the server copies them (see
# docs/findings.md, "Where the trials run").
run_under_xvfb() {
  local cpus
  cpus=$(taskset -pc $$ | sed 's/.*: //')
  taskset -c "${cpus%%[,-]*}" xvfb-run -a -s "-noreset -screen 0 1280x1024x24" taskset -c "$cpus" "$@"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  if [ $# -eq 0 ]; then
    echo "usage: $0 PROGRAM [ARGUMENT ...]: runs the program under a virtual X server" >&2
    exit 2
  fi
  run_under_xvfb "$@"
fi
