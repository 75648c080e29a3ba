#!/usr/bin/python3
"""Whether separate measurements of sdl-sfml-bench (--json) agree with each
other as closely as their intervals say.

For each test and comparison that every file holds: each file's figure and
95% interval, and Cochran's Q of the files' log figures: the sum of their
squared distances from the inverse-variance weighted mean, each over the
squared standard error its interval implies, read as the 95% interval it
claims to be (its half-width on the log scale over 1.96). Measurements that
agree as their intervals say give Q near its degrees of freedom (files - 1);
Q many times that says the intervals promise more than separate
measurements hold. Then each file's machine speed (each CPU's median blit
probe), and the last line sums Q and its degrees of freedom over the rows.

    scripts/agreement.py RESULTS.json RESULTS.json... [--markdown]
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import results  # noqa: E402

PROGRAM = "agreement.py"
# An interval that claims 95% reaches this many standard errors either way.
# (Its own t quantile would give the standard error it was computed from,
# which with few degrees of freedom is itself uncertain: the claim is what
# the next measurement is held to.)
NORMAL_QUANTILE = 1.959964


def log_figure_and_error(ratio):
    """The log of the figure (the centre of its interval) and its standard
    error; None without an interval."""
    interval = ratio.get("interval") if ratio else None
    if not interval or interval["low"] <= 0:
        return None
    low, high = math.log(interval["low"]), math.log(interval["high"])
    return (low + high) / 2, (high - low) / 2 / NORMAL_QUANTILE


def heterogeneity(points):
    """Cochran's Q of (estimate, standard error) pairs, and its degrees of
    freedom; None when an error is 0 (a figure known exactly cannot be
    weighed)."""
    if any(error <= 0 for _, error in points):
        return None
    weights = [1 / error ** 2 for _, error in points]
    pooled = sum(w * x for w, (x, _) in zip(weights, points)) / sum(weights)
    return sum(w * (x - pooled) ** 2 for w, (x, _) in zip(weights, points)), len(points) - 1


def rows(documents):
    """(test, comparison, [ratio per file], Q, degrees of freedom) for every
    test and comparison that every file holds, in the first file's order."""
    found = []
    for test in documents[0]["tests"]:
        others = [next((t for t in d["tests"] if t["name"] == test["name"]), None) for d in documents[1:]]
        if any(other is None for other in others):
            continue
        for label, _ in results.comparisons(documents[0], test):
            ratios = []
            for document, each in zip(documents, [test] + others):
                ratios.append(dict(results.comparisons(document, each)).get(label))
            points = [log_figure_and_error(ratio) for ratio in ratios]
            q = heterogeneity(points) if all(points) else None
            found.append((test["name"], label, ratios, q))
    return found


def main():
    parser = results.OneLineParser(prog=PROGRAM, description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="+", help="results files of separate measurements of the same kind")
    parser.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    arguments = parser.parse_args()
    if len(arguments.files) < 2:
        results.fail(PROGRAM, "give at least two results files")
    results.require(PROGRAM, "scipy.stats")
    from scipy import stats

    try:
        documents = [results.load(path) for path in arguments.files]
    except results.ResultsError as error:
        results.fail(PROGRAM, str(error))
    if any(results.is_sweep(document) for document in documents):
        results.fail(PROGRAM, "a sweep has no intervals to hold against each other")

    found = rows(documents)
    if not found:
        results.fail(PROGRAM, "the files have no test and comparison in common")
    header = ["test", "comparison"] + [os.path.basename(path) for path in arguments.files] + ["Q", "df", "p"]
    lines = []
    total_q = total_df = 0
    for name, label, ratios, q in found:
        cells = [name, label] + [results.ratio_text(ratio) for ratio in ratios]
        if q is None:
            cells += ["-", "-", "-"]
        else:
            total_q += q[0]
            total_df += q[1]
            cells += [f"{q[0]:.1f}", str(q[1]), f"{stats.chi2.sf(*q):.3f}"]
        lines.append(cells)
    if arguments.markdown:
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for cells in lines:
            print("| " + " | ".join(cells) + " |")
    else:
        widths = [max(len(row[i]) for row in [header] + lines) for i in range(len(header))]
        for cells in [header] + lines:
            print("  ".join(cell.ljust(width) for cell, width in zip(cells, widths)).rstrip())
    speeds = [results.machine_speed(document) for document in documents]
    print("\nthe machine's speed, each CPU's blit probe (median):")
    for path, speed in zip(arguments.files, speeds):
        print(f"  {os.path.basename(path)}: {results.machine_speed_text(speed)}")
    if all(speeds):
        cpus = set.intersection(*(set(speed) for speed in speeds))
        fastest, slowest = [{cpu: f(speed[cpu] for speed in speeds) for cpu in sorted(cpus)} for f in (min, max)]
        moved = results.machine_speed_changes(fastest, slowest)
        if moved:
            print("  the files met the machine at different speeds (" +
                  ", ".join(f"CPU {cpu} {low:.2f} to {high:.2f} ms" for cpu, low, high in moved) +
                  "): the SDL side's frames follow that speed, so a difference between the files may be the machine's")
    if total_df:
        verdict = "they agree as their intervals say" if total_q <= 2 * total_df else \
            "the intervals promise more than separate measurements hold"
        print(f"\nQ summed over the rows: {total_q:.1f} on {total_df} degrees of freedom "
              f"({total_q / total_df:.1f} times; p = {stats.chi2.sf(total_q, total_df):.3f}): {verdict}.")


if __name__ == "__main__":
    main()
