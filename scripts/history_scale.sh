#!/usr/bin/env bash
# How the history scales, in a file and on a PostgreSQL server: each store
# is filled with synthetic measurements (a real 16-run measurement of the
# five tests, again and again, from 50 machines) up to each count, and at
# each count the script times a save and the reading of earlier
# measurements that a save makes (median of five, build/history-scale),
# and --show-history, whose page must open in Chromium without a script
# error; and gives the bytes each measurement takes.
#
#   scripts/history_scale.sh [RESULTS.json] [COUNT...]
#
# Without a results file, one is measured first (--runs 16 --seconds 0.5,
# some two minutes). The counts default to 100 1000 10000. The server is one
# of the script's own (scripts/test_server.sh), in a temporary folder.
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)
build=$scripts/../build
. "$scripts/xvfb.sh"

work=$(mktemp -d)
server=$work/server
cleanup() {
  "$scripts/test_server.sh" stop "$server" || true
  rm -rf "$work"
}
trap cleanup EXIT

template=${1:-}
[ $# -gt 0 ] && shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100 1000 10000)
if [ -z "$template" ]; then
  template=$work/template.json
  (cd "$build" && run_under_xvfb ./sdl-sfml-bench --runs 16 --seconds 0.5 --no-save --no-wait \
    --json "$template" >/dev/null)
fi

"$scripts/test_server.sh" start "$server"
export PGPASSWORD
PGPASSWORD=$(cat "$server/password")
url=$(cat "$server/url")

# The store's bytes over the measurements it holds, the timed saves too.
bytes_per_measurement() {
  if [ "$1" = file ]; then
    python3 -c 'import os, sqlite3, sys
count = sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM measurements").fetchone()[0]
print(os.path.getsize(sys.argv[1]) // count)' "$work/history.db"
  else
    psql "$url" -Atc "SELECT pg_database_size(current_database()) / (SELECT count(*) FROM measurements)"
  fi
}

echo "store measurements save_ms read_ms show_history_ms page_kb bytes_per_measurement"
for store in file server; do
  location=$work/history.db
  [ "$store" = file ] || location=$url
  for count in "${counts[@]}"; do
    read -r _ save read < <("$build/history-scale" "$template" "$location" "$count" | tail -n 1)
    start=$(date +%s%N)
    "$build/sdl-sfml-bench" --show-history "$location" --html "$work/page.html"
    shown=$(( ($(date +%s%N) - start) / 1000000 ))
    # screenshot.py refuses a page that logs a script error.
    "$scripts/screenshot.py" "$work/page.html" "$work/page.png" >/dev/null
    printf '%s %s %.1f %.1f %s %s %s\n' "$store" "$count" "$save" "$read" "$shown" \
      $(($(stat -c %s "$work/page.html") / 1024)) "$(bytes_per_measurement "$store")"
  done
done
