#!/usr/bin/env bash
# Measures the same tests with trials of different lengths and sets the
# answers side by side: per test, each configuration's ratio of frame rates
# and ratio after start-up, each with its 95% interval, and the wall time the
# configuration took. Answers that depend on the trial length show here.
# Last, for a precision goal (GOAL, in percent; default 5), the wall time each
# trial length would need to reach it: per test, the runs that the spread of
# its per-run ratios, from run to run and over blocks of runs, calls for
# under --precision's stop rule, times the wall time of one of its runs
# (windows, files and clean-up included), summed.
#
#   [GOAL=P] scripts/trial-length.sh [RUNSxSECONDS ...] [-- PROGRAM OPTIONS]
#   default: 5x5 24x1 45x0.5 (about four minutes each on two cores)
#
# The results files stay in build/trial-length/, one per configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/xvfb.sh

configurations=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  configurations+=("$1")
  shift
done
[ "${1:-}" = "--" ] && shift
[ ${#configurations[@]} -eq 0 ] && configurations=(5x5 24x1 45x0.5)

scripts/build-program.sh

out=build/trial-length
mkdir -p "$out"
out=$(realpath "$out")
cd build
files=()
for configuration in "${configurations[@]}"; do
  runs=${configuration%x*}
  seconds=${configuration#*x}
  file="$out/$configuration.json"
  started=$(date +%s)
  run_under_xvfb ./sdl-sfml-bench --runs "$runs" --seconds "$seconds" --no-wait --json "$file" "$@" \
    </dev/null >/dev/null 2>&1
  echo "$(( $(date +%s) - started ))" >"$file.wall"
  files+=("$file")
done

GOAL=${GOAL:-5} /usr/bin/python3 - "${files[@]}" <<'PY'
import json, math, os, sys
from scipy.stats import t as student_t
sys.path.insert(0, os.path.abspath("../scripts"))
import results

# What --precision stops on: the fewest runs, and the share of the goal the
# interval must come within.
MINIMUM_RUNS, STOP_MARGIN = 10, 0.9

def text(ratio):
    if not ratio or ratio.get("percent") is None:
        return "-"
    interval = ratio.get("interval")
    if not interval:
        return f"{ratio['percent']}%"
    return f"{ratio['percent']}% ({round(interval['low'] * 100)}-{round(interval['high'] * 100)})"

documents = []
for path in sys.argv[1:]:
    with open(path) as file:
        document = json.load(file)
    with open(path + ".wall") as file:
        document["wall"] = int(file.read())
    documents.append(document)
header = ["test"] + [f"{d['settings']['runs']} x {d['settings']['seconds']} s ({d['wall'] // 60} min {d['wall'] % 60} s)"
                     for d in documents]
keys = [side["key"] for side in documents[0]["settings"]["sides"]]
print("median frame ms of each side (all runs' frames together):")
rows = [header]
for index, test in enumerate(documents[0]["tests"]):
    rows.append([test["name"]] + [" / ".join(f"{d['tests'][index]['summary'][key]['frame_ms']['median']:.1f}"
                                             for key in keys) for d in documents])
widths = [max(len(row[column]) for row in rows) for column in range(len(header))]
for row in rows:
    print("  " + "  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
for title, key in (("rates", "ratio"), ("rates after start-up", "steady_ratio")):
    print(f"ratio of {title}:")
    rows = [header]
    for index, test in enumerate(documents[0]["tests"]):
        rows.append([test["name"]] + [text(d["tests"][index]["summary"].get(key)) for d in documents])
    widths = [max(len(row[column]) for row in rows) for column in range(len(header))]
    for row in rows:
        print("  " + "  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())

def runs_to_reach(logs, goal):
    """Runs until the interval the program draws is within the goal, at the
    spread these runs show from run to run and, over blocks of them, over
    the longer run."""
    n = len(logs)
    if n < 2:
        return None
    run_error, _ = results.standard_error_over_blocks(logs, 1)
    run_spread = run_error * math.sqrt(n)
    per_block = results.runs_per_block(n)
    block_spread = results.standard_error_over_blocks(logs, per_block)[0] * math.sqrt(n) if per_block > 1 else 0
    reach = math.log(1 + STOP_MARGIN * goal / 100)
    def half_width(runs):
        width = student_t.ppf(0.975, runs - 1) * run_spread / math.sqrt(runs)
        per_block = results.runs_per_block(runs)
        if per_block > 1:
            width = max(width, student_t.ppf(0.975, runs / per_block - 1) * block_spread / math.sqrt(runs))
        return width
    runs = MINIMUM_RUNS
    while half_width(runs) > reach:
        runs += 1
    return runs

def duration(seconds):
    if math.isnan(seconds):
        return "-"
    return f"{int(seconds // 60)} min {round(seconds % 60)} s"

goal = float(os.environ["GOAL"])
print(f"projected wall time to +-{goal:g}% (runs needed x wall time of one run, per test):")
rows = [header]
totals = ["all tests"]
for index, test in enumerate(documents[0]["tests"]):
    row = [test["name"]]
    for column, d in enumerate(documents):
        runs = d["tests"][index]["runs"]
        logs = []
        for run in runs:
            base, other = (run[key] for key in keys[:2])
            rate = lambda trial: len(trial["frame_times_ms"]) / trial["seconds"] if trial["seconds"] else 0
            if rate(base) > 0 and rate(other) > 0:
                logs.append(math.log(rate(other) / rate(base)))
        needed = runs_to_reach(logs, goal)
        run_wall = sum(run[key].get("wall_seconds", 0) for run in runs for key in keys) / len(runs)
        seconds = needed * run_wall if needed else float("nan")
        if len(totals) <= column + 1:
            totals.append(0.0)
        totals[column + 1] += seconds
        row.append(f"{needed} x {run_wall:.1f} s = {duration(seconds)}" if needed else "-")
    rows.append(row)
rows.append([totals[0]] + [duration(total) for total in totals[1:]])
widths = [max(len(row[column]) for row in rows) for column in range(len(header))]
for row in rows:
    print("  " + "  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
PY
