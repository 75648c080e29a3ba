#!/usr/bin/python3
"""The history files of sdl-sfml-bench (the default one, or --save): a table,
a chart, and one history made from many machines' files.

    scripts/history.py FILE.db [--chart OUT.png]
    scripts/history.py merge OUT.db IN.db...
    scripts/history.py import OUT.db RESULTS.json...

The table has a row per measurement, oldest first: when it began, its machine
(numbered, the machines listed below the table), its label and kind, and each
ratio's figure with its 95% interval. The chart draws each ratio's figure and
interval over time, one colour per machine, and rings a measurement whose
change since the one before it on the same machine the program called clear
when it saved it (its change lines' verdict, kept in its results document).

merge adds every measurement of the IN files to OUT (made if missing), and
import the measurements of results files of any version; a measurement already
in OUT (by its id; a results file without one by its content) is kept once.
Both are the program's own copying (sdl-sfml-bench --copy-history): the
program of BENCH_PROGRAM, or else the one built in build/ beside scripts/.
"""

import hashlib
import json
import math
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import results  # noqa: E402

PROGRAM = "history.py"
APPLICATION_ID = 0x53534642
SCHEMA_VERSION = 2
MACHINE_FIELDS = ("cpu_model", "gl_renderer", "sdl_version", "sdl_ttf_version", "sdl_gfx_version", "sfml_version",
                  "kernel")
COLOURS = ("#2f6db5", "#e07b00", "#3a9a4a", "#b0413e", "#7b5ea7", "#8c6d31")


class HistoryError(Exception):
    pass


def uri(path, mode=None):
    """An SQLite URI of the path, whatever characters it holds."""
    return "file:" + urllib.parse.quote(os.path.abspath(path)) + (f"?mode={mode}" if mode else "")


def open_history(path):
    """A connection to the history at path, read only, checked as the
    program checks it: an SQLite file of this program, of a schema this
    script reads."""
    if not os.path.exists(path):
        raise HistoryError(f"no such file: {path}")
    if os.path.isdir(path):
        raise HistoryError(f"{path} is a directory")
    with open(path, "rb") as file:
        if file.read(16) != b"SQLite format 3\0":
            raise HistoryError(f"{path} is not an SQLite database")
    try:
        connection = sqlite3.connect(uri(path, "ro"), uri=True)
        application = connection.execute("PRAGMA application_id").fetchone()[0]
        version = connection.execute("PRAGMA user_version").fetchone()[0]
        if application != APPLICATION_ID:
            raise HistoryError(f"{path} is a database of another program, not a history of sdl-sfml-bench")
        if version > SCHEMA_VERSION:
            raise HistoryError(f"{path} was written by a newer sdl-sfml-bench (history schema {version}; "
                               f"this script reads up to {SCHEMA_VERSION})")
        return connection
    except sqlite3.DatabaseError as error:
        raise HistoryError(f"{path} is not a usable SQLite database ({error})") from None


# ---- merge and import: the program's own copying ----

def program():
    """The sdl-sfml-bench that copies: BENCH_PROGRAM's, or the one built
    beside the scripts."""
    found = os.environ.get("BENCH_PROGRAM") or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                             "build", "sdl-sfml-bench")
    if not os.access(found, os.X_OK):
        raise HistoryError(f"no program at {found}: build it (README), or name it in BENCH_PROGRAM")
    return found


def copy(source, output):
    """Copies the measurements of source (a history, or a results file) into
    output with the program: how many it added and how many were there."""
    done = subprocess.run([program(), "--copy-history", source, output], capture_output=True, text=True)
    if done.returncode != 0:
        message = done.stderr.strip().splitlines()
        raise HistoryError(message[-1].removeprefix("sdl-sfml-bench: ") if message else
                           f"the program failed copying {source}")
    counts = re.search(r"copied (\d+) measurements?.*; (\d+) were there already", done.stdout)
    return int(counts.group(1)), int(counts.group(2))


def import_files(output, paths):
    checked = []
    for path in paths:
        try:
            results.load(path)
        except results.ResultsError as error:
            raise HistoryError(str(error)) from None
        with open(path, encoding="utf-8") as file:
            checked.append((path, file.read()))
    added = 0
    with tempfile.TemporaryDirectory() as folder:
        for number, (path, text) in enumerate(checked):
            document = json.loads(text)
            if not document.get("measurement_id"):
                # A file of a version before the ids: its content names it.
                document["measurement_id"] = "sha256:" + hashlib.sha256(text.encode()).hexdigest()
                path = os.path.join(folder, f"{number}.json")
                with open(path, "w", encoding="utf-8") as file:
                    json.dump(document, file)
            added += copy(path, output)[0]
    print(f"{added} of {len(checked)} measurements added to {output}")


def merge_files(output, paths):
    for path in paths:
        if os.path.abspath(path) == os.path.abspath(output):
            raise HistoryError(f"{path} is the output")
        open_history(path).close()
    added = total = 0
    for path in paths:
        new, there = copy(path, output)
        added += new
        total += new + there
    print(f"{added} of {total} measurements added to {output}")


# ---- the table and the chart ----

def measurements(connection):
    """Each measurement, oldest first, with its ratios by "test SIDE/BASE" and
    the ratios whose change the program called clear when it saved it, each
    with the id of the measurement it was taken against."""
    rows = connection.execute("SELECT id, started, label, machine_key, kind, document FROM measurements "
                              "ORDER BY started, rowid").fetchall()
    found = []
    for measurement_id, started, label, machine, kind, text in rows:
        document = json.loads(text)
        names = {side["key"]: side["name"] for side in results.sides(document)}
        changed = {}
        for test in document.get("tests", []):
            change = test.get("summary", {}).get("change") or {}
            for ratio in change.get("ratios", []):
                if ratio.get("verdict") == "changed":
                    changed[f"{test['name']} {ratio['side']}/{ratio['baseline']}"] = change.get("measurement_id")
        ratios = {}
        for test, side, baseline, percent, low, high, df in connection.execute(
                "SELECT test, side, baseline, percent, low, high, degrees_of_freedom FROM ratios "
                "WHERE measurement_id = ? ORDER BY rowid", (measurement_id,)):
            ratio = {"percent": percent, "interval": None}
            if low is not None:
                ratio["interval"] = {"low": low, "high": high, "degrees_of_freedom": df}
            ratios[f"{test} {names.get(side, side)}/{names.get(baseline, baseline)}"] = ratio
        found.append({"id": measurement_id, "started": started, "label": label or "", "machine": machine,
                      "kind": kind, "ratios": ratios, "changed": changed})
    return found


def machine_numbers(found):
    numbers = {}
    for measurement in found:
        numbers.setdefault(measurement["machine"], len(numbers) + 1)
    return numbers


def write_table(found):
    numbers = machine_numbers(found)
    columns = list(dict.fromkeys(name for measurement in found for name in measurement["ratios"]))
    header = ["when", "machine", "label", "kind"] + columns
    lines = [[m["started"].replace("T", " ")[:16], str(numbers[m["machine"]]), m["label"], m["kind"]]
             + [results.ratio_text(m["ratios"].get(column)) for column in columns] for m in found]
    widths = [max(len(str(cell)) for cell in column) for column in zip(header, *lines)]
    for line in [header] + lines:
        print("  ".join(str(cell).ljust(width) for cell, width in zip(line, widths)).rstrip())
    print()
    for machine, number in numbers.items():
        print(f"machine {number}: {machine}")


def clear_changes(found, column):
    """The measurements whose figure in column the program, saving them,
    found changed clearly since the one before on the same machine."""
    last, marked = {}, []
    for measurement in found:
        ratio = measurement["ratios"].get(column)
        if ratio is None or ratio.get("percent") is None:
            continue
        before = last.get(measurement["machine"])
        if before is not None and measurement["changed"].get(column) == before:
            marked.append(measurement)
        last[measurement["machine"]] = measurement["id"]
    return marked


def unrounded_percent(ratio):
    """The figure a ratio's interval is drawn about: its centre on the log
    scale. The kept percent is whole, and a narrow interval can leave the
    rounded figure outside itself."""
    interval = ratio["interval"]
    if not interval:
        return ratio["percent"]
    return math.sqrt(interval["low"] * interval["high"]) * 100


def draw_chart(found, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.dates
    import matplotlib.pyplot as pyplot
    from datetime import datetime

    numbers = machine_numbers(found)
    columns = list(dict.fromkeys(name for measurement in found for name in measurement["ratios"]))
    if not columns:
        raise HistoryError("the history holds no ratio to draw")
    figure, axes = pyplot.subplots(len(columns), 1, figsize=(9, 2.4 * len(columns) + 0.8), sharex=True,
                                   squeeze=False)
    when = {m["id"]: datetime.strptime(m["started"][:19], "%Y-%m-%dT%H:%M:%S") for m in found}
    for axis, column in zip(axes[:, 0], columns):
        for machine, number in numbers.items():
            points = [m for m in found if m["machine"] == machine and m["ratios"].get(column, {}).get("percent")]
            if not points:
                continue
            colour = COLOURS[(number - 1) % len(COLOURS)]
            xs = [when[m["id"]] for m in points]
            ys = [unrounded_percent(m["ratios"][column]) for m in points]
            low = [y - (m["ratios"][column]["interval"]["low"] * 100 if m["ratios"][column]["interval"] else y)
                   for y, m in zip(ys, points)]
            high = [(m["ratios"][column]["interval"]["high"] * 100 if m["ratios"][column]["interval"] else y) - y
                    for y, m in zip(ys, points)]
            axis.errorbar(xs, ys, yerr=[low, high], color=colour, marker="o", capsize=3, linestyle="-",
                          linewidth=1, label=f"machine {number}")
            for m in clear_changes(points, column):
                axis.plot([when[m["id"]]], [unrounded_percent(m["ratios"][column])], marker="o", markersize=14,
                          markerfacecolor="none", markeredgecolor="#d62728", markeredgewidth=2)
        axis.set_title(column, fontsize=10, loc="left")
        axis.set_ylabel("%")
        axis.grid(True, alpha=0.3)
    axes[0, 0].legend(fontsize=8, loc="best")
    locator = matplotlib.dates.AutoDateLocator()
    axes[-1, 0].xaxis.set_major_locator(locator)
    axes[-1, 0].xaxis.set_major_formatter(matplotlib.dates.ConciseDateFormatter(locator))
    figure.suptitle("Each ratio over time, with its 95% interval; red rings: a clear change since the machine's "
                    "previous measurement", fontsize=9)
    figure.tight_layout()
    figure.savefig(path, dpi=100)


def main():
    arguments = sys.argv[1:]
    try:
        if arguments[:1] in (["merge"], ["import"]):
            if len(arguments) < 3:
                results.fail(PROGRAM, f"usage: {PROGRAM} {arguments[0]} OUT.db "
                                      f"{'IN.db' if arguments[0] == 'merge' else 'RESULTS.json'}...")
            (merge_files if arguments[0] == "merge" else import_files)(arguments[1], arguments[2:])
            return 0
        parser = results.OneLineParser(prog=PROGRAM, description=__doc__.splitlines()[0])
        parser.add_argument("history", help="a history file the program saved to with --save")
        parser.add_argument("--chart", metavar="OUT.png", help="draw each ratio over time to this PNG file")
        options = parser.parse_args(arguments)
        connection = open_history(options.history)
        found = measurements(connection)
        if options.chart:
            results.require(PROGRAM, "matplotlib")
            draw_chart(found, options.chart)
        write_table(found)
        return 0
    except (HistoryError, sqlite3.DatabaseError) as error:
        results.fail(PROGRAM, str(error))
    except OSError as error:
        results.fail(PROGRAM, f"{error.filename}: {error.strerror}")


if __name__ == "__main__":
    sys.exit(main())
