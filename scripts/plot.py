#!/usr/bin/python3
"""Draws a results file of sdl-sfml-bench (--json) as a chart.

A measurement gives two panels: frames per second per test, the sides
side by side (the bar at the median run, the whisker from the slowest to the
fastest run, each ratio to the first side with its interval above the
group), and the spread of every frame's time per test and side. A sweep (--sweep) gives frames per
second against sprites on log-log axes, with 60 and 30 fps marked and the
sprites each side holds there.

    scripts/plot.py RESULTS.json -o CHART.png     (or .svg)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import results  # noqa: E402

PROGRAM = "plot.py"
# The colours of the sides of a file written before each side carried its
# own (the program gives every library one, "colour" in each side of the
# file's settings), in the order of the file's sides.
EARLIER_COLOURS = ("#2f6db5", "#e07b00", "#3a9a4a", "#8e44ad")
SWEEP_STYLES = ("-", "--", ":")


def side_styles(document):
    """(key, name, colour) of each side of the file, in its order."""
    return [(side["key"], side["name"], side.get("colour", EARLIER_COLOURS[index % len(EARLIER_COLOURS)]))
            for index, side in enumerate(results.sides(document))]


def offsets(count, width):
    """Where each of count bars sits about its test's tick."""
    return [(index - (count - 1) / 2) * width for index in range(count)]


def title(figure, document):
    started = document.get("started", "date not recorded")
    figure.suptitle(f"sdl-sfml-bench, {started}", fontsize=13, y=0.995)
    figure.text(0.5, 0.955, results.environment_line(document["environment"]), ha="center", fontsize=8,
                color="#444444")


def draw_measurement(plt, document):
    tests = document["tests"]
    names = [test["name"] for test in tests]
    figure, (rates_axis, times_axis) = plt.subplots(2, 1, figsize=(max(7, 2.2 * len(tests) + 2), 9))
    title(figure, document)
    styles = side_styles(document)
    width = 0.76 / len(styles)
    places = offsets(len(styles), width)
    for i, test in enumerate(tests):
        for offset, (side, name, colour) in zip(places, styles):
            rates = results.side_rates(test, side)
            middle = results.median(rates)
            whisker = None
            if len(rates) > 1:
                whisker = [[middle - min(rates)], [max(rates) - middle]]
            rates_axis.bar(i + offset, middle, width, color=colour, yerr=whisker, capsize=4,
                           label=name if i == 0 else None)
        top = max(max(results.side_rates(test, side) or [0]) for side, _, _ in styles)
        label = "\n".join(f"{pair} {results.ratio_text(ratio)}"
                          for pair, ratio in results.comparisons(document, test))
        rates_axis.annotate(label, (i, max(top, 1e-3)), xytext=(0, 8), textcoords="offset points", ha="center",
                            fontsize=8)
    rates_axis.set_yscale("log")
    rates_axis.set_ylabel("frames per second (median run)")
    rates_axis.set_xticks(range(len(tests)), names)
    rates_axis.margins(y=0.25)
    runs = document["settings"].get("runs", "?")
    rates_axis.set_title(f"{runs} run(s) of {document['settings'].get('seconds', '?')} s a side; "
                         "whiskers: slowest to fastest run", fontsize=9)
    rates_axis.legend(loc="upper right")

    positions, data, colours = [], [], []
    for i, test in enumerate(tests):
        for offset, (side, _, colour) in zip(places, styles):
            times = [t for run in test["runs"] for t in run[side]["frame_times_ms"] if t > 0]
            positions.append(i + offset)
            data.append(times or [float("nan")])
            colours.append(colour)
    boxes = times_axis.boxplot(data, positions=positions, widths=width * 0.9, patch_artist=True,
                               flierprops={"markersize": 2, "alpha": 0.4}, medianprops={"color": "black"})
    for box, colour in zip(boxes["boxes"], colours):
        box.set_facecolor(colour)
    times_axis.set_yscale("log")
    times_axis.set_ylabel("frame time (ms)")
    times_axis.set_xticks(range(len(tests)), names)
    times_axis.set_xlim(-0.6, len(tests) - 0.4)
    times_axis.set_title("every frame of every run", fontsize=9)
    figure.tight_layout(rect=(0, 0, 1, 0.94))
    return figure


def label_offsets(counts, close=0.08):
    """Vertical offsets, in points, for labels under markers at these sprite
    counts on a log axis: each label one line lower than the one before it
    while their counts lie within a factor 10**close of each other, so that
    close labels stack instead of overlapping. In the order given."""
    import math

    offsets = {}
    previous = None
    line = 0
    for index in sorted(range(len(counts)), key=lambda i: counts[i]):
        count = counts[index]
        near = previous is not None and math.log10(count) - math.log10(previous) < close
        line = line + 1 if near else 0
        offsets[index] = -11 - 10 * line
        previous = count
    return [offsets[index] for index in range(len(counts))]


def draw_sweep(plt, document):
    figure, axis = plt.subplots(figsize=(9, 6.5))
    title(figure, document)
    for rate in (60, 30):
        axis.axhline(rate, color="#888888", linestyle="--", linewidth=0.8)
        axis.text(document["tests"][0]["points"][0]["sprites"], rate * 1.04, f"{rate} fps", fontsize=8,
                  color="#555555")
    held_at = {60: [], 30: []}
    for index, test in enumerate(document["tests"]):
        style = SWEEP_STYLES[index % len(SWEEP_STYLES)]
        sprites = [point["sprites"] for point in test["points"]]
        for side, name, colour in side_styles(document):
            rates = [point[f"{side}_fps"] for point in test["points"]]
            axis.plot(sprites, rates, style, marker="o", markersize=4, color=colour, label=f"{name}, {test['name']}")
            for rate in held_at:
                held = test["summary"][side][f"sprites_at_{rate}_fps"]
                if held["kind"] == "between":
                    axis.plot([held["sprites"]], [rate], marker="x", markersize=9, color=colour)
                    held_at[rate].append((held["sprites"], colour))
    for rate, labels in held_at.items():
        for (count, colour), offset in zip(labels, label_offsets([count for count, _ in labels])):
            axis.annotate(f"{count:.0f}", (count, rate), xytext=(3, offset), textcoords="offset points", fontsize=7,
                          color=colour)
    axis.set_xscale("log")
    axis.set_yscale("log")
    counts = sorted({point["sprites"] for test in document["tests"] for point in test["points"]})
    axis.set_xticks(counts, [str(count) for count in counts])
    axis.minorticks_off()
    axis.set_xlabel("sprites")
    axis.set_ylabel("frames per second (median run)")
    axis.set_title(f"{document['settings'].get('seconds', '?')} s a side per point; "
                   "x: sprites held at 60 and 30 fps", fontsize=9)
    axis.legend(fontsize=8)
    figure.tight_layout(rect=(0, 0, 1, 0.94))
    return figure


def main():
    parser = results.OneLineParser(prog=PROGRAM, description=__doc__.splitlines()[0])
    parser.add_argument("results", help="a results file written by sdl-sfml-bench --json")
    parser.add_argument("-o", "--output", required=True, help="the chart to write: a .png or .svg file")
    arguments = parser.parse_args()
    extension = os.path.splitext(arguments.output)[1].lower()
    if extension not in (".png", ".svg"):
        results.fail(PROGRAM, f"{arguments.output}: the chart must be a .png or .svg file")
    try:
        document = results.load(arguments.results)
        if not document["tests"]:
            raise results.ResultsError(f"{arguments.results} holds no test")
    except results.ResultsError as error:
        results.fail(PROGRAM, str(error))

    results.require(PROGRAM, "matplotlib")
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure = draw_sweep(plt, document) if results.is_sweep(document) else draw_measurement(plt, document)
    try:
        figure.savefig(arguments.output, dpi=110)
    except OSError as error:
        results.fail(PROGRAM, f"cannot write {arguments.output}: {error.strerror}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
