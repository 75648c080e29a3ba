#!/usr/bin/env bash
# Measures the same tests with trials of different lengths and sets the
# answers side by side: per test, each configuration's ratio of frame counts
# and ratio after start-up, each with its 95% interval, and the wall time the
# configuration took. Answers that depend on the trial length show here.
#
#   scripts/trial-length.sh [RUNSxSECONDS ...] [-- PROGRAM OPTIONS]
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

/usr/bin/python3 - "${files[@]}" <<'PY'
import json, sys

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
for title, key in (("frame counts", "ratio"), ("after start-up", "steady_ratio")):
    print(f"ratio of {title}:")
    rows = [header]
    for index, test in enumerate(documents[0]["tests"]):
        rows.append([test["name"]] + [text(d["tests"][index]["summary"].get(key)) for d in documents])
    widths = [max(len(row[column]) for row in rows) for column in range(len(header))]
    for row in rows:
        print("  " + "  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
PY
