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
"""

import hashlib
import json
import math
import os
import sqlite3
import sys
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import results  # noqa: E402

PROGRAM = "history.py"
APPLICATION_ID = 0x53534642
SCHEMA_VERSION = 1
SCHEMA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "history", "schema.sql")
MACHINE_FIELDS = ("cpu_model", "gl_renderer", "sdl_version", "sdl_ttf_version", "sdl_gfx_version", "sfml_version",
                  "kernel")
BUSY_TIMEOUT_SECONDS = 10
COLOURS = ("#2f6db5", "#e07b00", "#3a9a4a", "#b0413e", "#7b5ea7", "#8c6d31")


class HistoryError(Exception):
    pass


def uri(path, mode=None):
    """An SQLite URI of the path, whatever characters it holds."""
    return "file:" + urllib.parse.quote(os.path.abspath(path)) + (f"?mode={mode}" if mode else "")


def machine_key(environment):
    """What ties measurements to one machine, as the program derives it."""
    parts = []
    for field in MACHINE_FIELDS:
        value = environment.get(field)
        parts.append(f"{field}={value if isinstance(value, str) else ''}")
    return "; ".join(parts)


def use_write_ahead_log(connection):
    """Two programs that open a new file at once can each hold a read lock
    while asking to switch its journal; SQLite then turns one away at once
    rather than after the busy timeout, as waiting would never end. That one
    tries again until the other is done, as the program does."""
    give_up = time.monotonic() + BUSY_TIMEOUT_SECONDS
    while True:
        try:
            connection.execute("PRAGMA journal_mode = WAL")
            return
        except sqlite3.OperationalError as error:
            if error.sqlite_errorcode != sqlite3.SQLITE_BUSY or time.monotonic() > give_up:
                raise
        time.sleep(0.01)


def open_history(path, create=False):
    """A connection to the history at path, checked as the program checks it:
    an SQLite file of this program, of a schema this script reads."""
    exists = os.path.exists(path)
    if not exists and not create:
        raise HistoryError(f"no such file: {path}")
    if exists and os.path.isdir(path):
        raise HistoryError(f"{path} is a directory")
    if exists and os.path.getsize(path) > 0:
        with open(path, "rb") as file:
            if file.read(16) != b"SQLite format 3\0":
                raise HistoryError(f"{path} is not an SQLite database")
    try:
        # Read-only first, so that a file that is refused is left as it was.
        if exists:
            check = sqlite3.connect(uri(path, "ro"), uri=True)
            application = check.execute("PRAGMA application_id").fetchone()[0]
            version = check.execute("PRAGMA user_version").fetchone()[0]
            tables = check.execute("SELECT count(*) FROM sqlite_master").fetchone()[0]
            check.close()
            if (application, version, tables) != (0, 0, 0):
                if application != APPLICATION_ID:
                    raise HistoryError(f"{path} is a database of another program, not a history of sdl-sfml-bench")
                if version > SCHEMA_VERSION:
                    raise HistoryError(f"{path} was written by a newer sdl-sfml-bench (history schema {version}; "
                                       f"this script reads up to {SCHEMA_VERSION})")
        if not create:
            return sqlite3.connect(uri(path, "ro"), uri=True)
        connection = sqlite3.connect(uri(path), uri=True, timeout=BUSY_TIMEOUT_SECONDS, isolation_level=None)
        use_write_ahead_log(connection)
        connection.execute("BEGIN IMMEDIATE")
        if connection.execute("PRAGMA user_version").fetchone()[0] == 0:
            with open(SCHEMA, encoding="utf-8") as file:
                schema = "\n".join(line.split("--")[0] for line in file.read().splitlines())
            for statement in schema.split(";"):
                if statement.strip():
                    connection.execute(statement)
            connection.execute(f"PRAGMA application_id = {APPLICATION_ID}")
            connection.execute(f"PRAGMA user_version = {SCHEMA_VERSION}")
        connection.execute("COMMIT")
        return connection
    except sqlite3.DatabaseError as error:
        raise HistoryError(f"{path} is not a usable SQLite database ({error})") from None


# ---- import: a results file's rows, as the program saves them ----

def kind_of(document):
    settings = document["settings"]
    if settings.get("sweep"):
        return "sweep"
    if "precision" in document:
        return "precision"
    return "runs" if settings.get("runs", 1) > 1 else "single"


def trial_rows(measurement_id, test, sprites, runs, keys):
    for run in runs:
        for side in keys:
            trial = run.get(side)
            if trial is None:
                continue
            yield (measurement_id, test, sprites, run["run"], side, trial["frames"], len(trial["frame_times_ms"]),
                   trial["seconds"], trial.get("wall_seconds"), json.dumps(trial["frame_times_ms"], separators=(",", ":")))


def ratio_rows(measurement_id, test, document):
    summary = test["summary"]
    runs = summary.get("runs", len(test["runs"]))
    keys_by_name = {side["name"]: side["key"] for side in results.sides(document)}
    keys = results.side_keys(document)
    if "comparisons" in summary:
        listed = [(keys_by_name[c["side"]], keys_by_name[c["baseline"]], c["ratio"], c.get("verdict", ""))
                  for c in summary["comparisons"]]
    elif "ratio" in summary and len(keys) > 1:
        listed = [(keys[1], keys[0], summary["ratio"], summary.get("verdict", ""))]
    else:
        listed = []
    for side, baseline, ratio, verdict in listed:
        interval = ratio.get("interval") or None
        df = None
        if interval:
            df = interval.get("degrees_of_freedom", ratio.get("comparable_runs", runs) - 1)
        yield (measurement_id, test["name"], side, baseline, runs, ratio.get("percent"),
               interval["low"] if interval else None, interval["high"] if interval else None, df, verdict)


def stored_document(document):
    """The document as a history keeps it: the trials' frame times are in
    their rows of trials, so they leave it, and it is kept unindented."""
    stored = json.loads(json.dumps(document))
    for test in stored["tests"]:
        for runs in ([point["runs"] for point in test["points"]] if "points" in test else [test["runs"]]):
            for run in runs:
                for trial in run.values():
                    if isinstance(trial, dict):
                        trial.pop("frame_times_ms", None)
    return json.dumps(stored, separators=(",", ":"))


def insert_document(connection, text, label=None):
    """Adds a results document (its text) in one transaction; False when a
    measurement of its id is there already."""
    document = json.loads(text)
    measurement_id = document.get("measurement_id") or "sha256:" + hashlib.sha256(text.encode()).hexdigest()
    settings = document["settings"]
    environment = document.get("environment", {})
    keys = results.side_keys(document)
    connection.execute("BEGIN IMMEDIATE")
    try:
        added = connection.execute(
            "INSERT OR IGNORE INTO measurements (id, started, program_version, label, machine_key, kind, seconds, "
            "sprites, warmup, sides, allocator, interrupted, document) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            (measurement_id, document.get("started", ""), document.get("program", {}).get("version", ""), label,
             machine_key(environment), kind_of(document), settings.get("seconds", 5.0), settings.get("sprites", 2000),
             settings.get("warmup", 0), ",".join(keys), environment.get("allocator", ""),
             1 if document.get("interrupted") else 0, stored_document(document))).rowcount
        if added:
            for test in document["tests"]:
                if "points" in test:
                    for point in test["points"]:
                        connection.executemany("INSERT INTO trials VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                               trial_rows(measurement_id, test["name"], point["sprites"],
                                                          point["runs"], keys))
                else:
                    connection.executemany("INSERT INTO trials VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                           trial_rows(measurement_id, test["name"], settings.get("sprites", 2000),
                                                      test["runs"], keys))
                    connection.executemany("INSERT INTO ratios VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                           ratio_rows(measurement_id, test, document))
        connection.execute("COMMIT")
        return bool(added)
    except BaseException:
        connection.execute("ROLLBACK")
        raise


def import_files(output, paths):
    checked = []
    for path in paths:
        try:
            results.load(path)
        except results.ResultsError as error:
            raise HistoryError(str(error)) from None
        with open(path, encoding="utf-8") as file:
            checked.append((path, file.read()))
    connection = open_history(output, create=True)
    added = sum(insert_document(connection, text) for _, text in checked)
    print(f"{added} of {len(checked)} measurements added to {output}")


def merge_files(output, paths):
    for path in paths:
        if os.path.abspath(path) == os.path.abspath(output):
            raise HistoryError(f"{path} is the output")
        open_history(path).close()
    connection = open_history(output, create=True)
    added = total = 0
    for path in paths:
        connection.execute("ATTACH DATABASE ? AS source", (uri(path, "ro"),))
        try:
            connection.execute("BEGIN IMMEDIATE")
            total += connection.execute("SELECT count(*) FROM source.measurements").fetchone()[0]
            connection.execute("CREATE TEMP TABLE new_ids AS SELECT id FROM source.measurements "
                               "WHERE id NOT IN (SELECT id FROM main.measurements)")
            added += connection.execute("INSERT INTO main.measurements SELECT * FROM source.measurements "
                                        "WHERE id IN (SELECT id FROM new_ids)").rowcount
            for table in ("trials", "ratios"):
                connection.execute(f"INSERT INTO main.{table} SELECT * FROM source.{table} "
                                   "WHERE measurement_id IN (SELECT id FROM new_ids)")
            connection.execute("DROP TABLE new_ids")
            connection.execute("COMMIT")
        except BaseException:
            connection.execute("ROLLBACK")
            raise
        finally:
            connection.execute("DETACH DATABASE source")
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
