#!/usr/bin/python3
"""Sets two results files of sdl-sfml-bench (--json) side by side.

Per test and side: the median frames in each file, the change of the frame
rate (the geometric mean over the runs) in percent, the two-sided Mann-Whitney
U p-value of the frame counts, and a verdict from the 95% interval of the
change: faster or slower where it leaves out 0, within noise where the change
is smaller than --noise (default 2%), no clear change otherwise. Per test also
each ratio (each side's to the first side's) in each file, its change and a
verdict from the two intervals. These are the program's own rules: the change
lines of --save say the same of the same two measurements. Warns where a file
has too few runs for the p-value to reach 0.05, where the two environments
or settings differ, and where the machine ran at another speed (a CPU's blit
probe more than 10% apart).

    scripts/compare.py BASELINE.json CONTENDER.json [--markdown] [--noise PERCENT]
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import results  # noqa: E402

PROGRAM = "compare.py"
SIGNIFICANCE = 0.05
COMPARED_SETTINGS = ("seconds", "sprites", "warmup")


def smallest_p(n1, n2):
    """The smallest two-sided p-value the exact Mann-Whitney U test can give
    for samples of these sizes: every value of one above every value of the
    other."""
    if n1 == 0 or n2 == 0:
        return 1.0
    return min(1.0, 2 / math.comb(n1 + n2, n1))


VERDICT_WORDS = {"within-noise": "within noise", "no-clear-change": "no clear change", "no-interval": "no verdict"}


def change_of(before, after, noise, up, down):
    """(change in percent, verdict words) of two estimates; up and down name a
    clear change either way."""
    if before is None or after is None:
        return float("nan"), "no verdict"
    percent, _, verdict = results.change_between(before, after, noise)
    if verdict == "changed":
        return percent, up if percent > 0 else down
    return percent, VERDICT_WORDS[verdict]


def compare_side(baseline, contender, side, name, noise):
    from scipy.stats import mannwhitneyu

    before = results.side_frames(baseline, side)
    after = results.side_frames(contender, side)
    first, second = results.median(before), results.median(after)
    p = mannwhitneyu(before, after, alternative="two-sided").pvalue if before and after else float("nan")
    change, verdict = change_of(results.estimate_of_rate(baseline, side), results.estimate_of_rate(contender, side),
                                noise, "faster", "slower")
    return {
        "test": baseline["name"],
        "side": name,
        "baseline": first,
        "contender": second,
        "change": change,
        "p": p,
        "verdict": verdict,
        "runs": (len(before), len(after)),
    }


def differences(first, second, keys=None):
    keys = keys or sorted((set(first) | set(second)) - {"warnings"})
    return [key for key in keys if first.get(key) != second.get(key)]


def frames(value):
    return f"{value:g}"


def change_text(value):
    return "n/a" if math.isnan(value) else f"{value:+.1f}%"


def p_text(value):
    return "n/a" if math.isnan(value) else f"{value:.3f}"


def table_rows(rows, ratios):
    header = ["test", "side", "baseline frames", "contender frames", "change", "p-value", "verdict"]
    lines = []
    for row in rows:
        lines.append([row["test"], row["side"], frames(row["baseline"]), frames(row["contender"]),
                      change_text(row["change"]), p_text(row["p"]), row["verdict"]])
    for test, pair, before, after, change, verdict in ratios:
        lines.append([test, pair, before, after, change_text(change), "", verdict])
    return header, lines


def write_text(header, lines):
    widths = [max(len(str(cell)) for cell in column) for column in zip(header, *lines)]
    for line in [header] + lines:
        print("  ".join(str(cell).ljust(width) for cell, width in zip(line, widths)).rstrip())


def write_markdown(header, lines):
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join([":---", ":---"] + ["---:"] * 4 + [":---"]) + "|")
    for line in lines:
        print("| " + " | ".join(str(cell).replace("|", "\\|") for cell in line) + " |")


def main():
    parser = results.OneLineParser(prog=PROGRAM, description=__doc__.splitlines()[0])
    parser.add_argument("baseline", help="the results file to compare against")
    parser.add_argument("contender", help="the results file to compare")
    parser.add_argument("--markdown", action="store_true", help="print the table as Markdown")
    parser.add_argument("--noise", type=float, default=2.0, metavar="PERCENT",
                        help="a change smaller than this is within noise (default 2)")
    arguments = parser.parse_args()
    results.require(PROGRAM, "scipy.stats")
    try:
        baseline = results.load(arguments.baseline)
        contender = results.load(arguments.contender)
    except results.ResultsError as error:
        results.fail(PROGRAM, str(error))
    if results.is_sweep(baseline) or results.is_sweep(contender):
        results.fail(PROGRAM, "sweeps are not compared; give two files of repeated runs")

    warnings = []
    differing = differences(baseline["environment"], contender["environment"])
    if differing:
        warnings.append("the environments differ in " + ", ".join(differing))
    differing = differences(baseline["settings"], contender["settings"], COMPARED_SETTINGS)
    if differing:
        warnings.append("the settings differ in " + ", ".join(differing) + ": the frame counts are not alike")

    for cpu, before, after in results.machine_speed_changes(results.machine_speed(baseline),
                                                            results.machine_speed(contender)):
        warnings.append(f"the machine ran at another speed: CPU {cpu} blended a window in {before:.2f} ms "
                        f"(median) in the baseline and {after:.2f} ms in the contender ({after / before - 1:+.0%}); "
                        "the SDL side's frames follow that speed, so a change may be the machine's")

    contender_tests = {test["name"]: test for test in contender["tests"]}
    side_keys_of_contender = set(results.side_keys(contender))
    rows, ratios = [], []
    for test in baseline["tests"]:
        other = contender_tests.get(test["name"])
        if other is None:
            warnings.append(f"{test['name']} is only in the baseline")
            continue
        for side in results.sides(baseline):
            if side["key"] not in side_keys_of_contender:
                warnings.append(f"{side['name']} is only in the baseline")
                continue
            row = compare_side(test, other, side["key"], side["name"], arguments.noise)
            rows.append(row)
            if smallest_p(*row["runs"]) >= SIGNIFICANCE:
                warnings.append(f"with {row['runs'][0]} and {row['runs'][1]} runs no change can reach "
                                f"p < {SIGNIFICANCE}: take at least 4 runs in each file")
        other_ratios = dict(results.comparisons(contender, other))
        for pair, ratio in results.comparisons(baseline, test):
            after = other_ratios.get(pair)
            change, verdict = change_of(results.estimate_of_ratio(ratio), results.estimate_of_ratio(after),
                                        arguments.noise, "higher", "lower")
            ratios.append((test["name"], pair, results.ratio_text(ratio), results.ratio_text(after), change, verdict))
    for name in contender_tests:
        if name not in {test["name"] for test in baseline["tests"]}:
            warnings.append(f"{name} is only in the contender")
    if not rows:
        results.fail(PROGRAM, "the two files have no test in common")

    for warning in dict.fromkeys(warnings):
        print(f"{PROGRAM}: warning: {warning}", file=sys.stderr)
    header, lines = table_rows(rows, ratios)
    (write_markdown if arguments.markdown else write_text)(header, lines)
    return 0


if __name__ == "__main__":
    sys.exit(main())
