#!/usr/bin/python3
"""Sets two results files of sdl-sfml-bench (--json) side by side.

Per test and side: the frame rate in each file, its change in percent with
the 95% interval of the change, and a verdict: faster or slower where the
interval leaves out 0, within noise where the change is smaller than --noise
(default 2%), no clear change otherwise. Per test also each ratio (each
side's to the first side's) in each file, its change and a verdict. The
figures are the program's own: this script asks sdl-sfml-bench --compare for
them, so the change lines of --save say the same of the same two
measurements. Warns where the settings or the environments differ, and
where the machine ran at another speed (a CPU's blit probe more than 10%
apart).

    scripts/compare.py BASELINE.json CONTENDER.json [--markdown] [--noise PERCENT] [--program PATH]
"""

import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import results  # noqa: E402

PROGRAM = "compare.py"
# The program as the README builds it, beside the scripts; else on the PATH.
BUILT_PROGRAM = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build", "sdl-sfml-bench")

VERDICT_WORDS = {"within-noise": "within noise", "no-clear-change": "no clear change", "no-interval": "no verdict"}


def default_program():
    if os.access(BUILT_PROGRAM, os.X_OK):
        return BUILT_PROGRAM
    return shutil.which("sdl-sfml-bench") or BUILT_PROGRAM


def program_comparison(program, baseline, contender, noise):
    """The comparison the program writes with --compare ... --json -."""
    command = [program, "--compare", baseline, contender, "--noise", repr(noise), "--json", "-"]
    try:
        done = subprocess.run(command, capture_output=True, text=True)
    except OSError as error:
        results.fail(PROGRAM, f"cannot run {program}: {error.strerror}: build it (see the README) or give --program")
    if done.returncode != 0:
        lines = done.stderr.strip().splitlines() or [f"{program} failed with status {done.returncode}"]
        results.fail(PROGRAM, lines[-1].removeprefix("sdl-sfml-bench: "))
    return json.loads(done.stdout)


def verdict_of(change, up, down):
    if change["verdict"] == "changed":
        return up if change["change_percent"] > 0 else down
    return VERDICT_WORDS[change["verdict"]]


def change_text(change):
    return f"{change['change_percent']:+.1f}%"


def interval_text(change):
    interval = change["interval"]
    if not interval:
        return "-"
    return f"{interval['low_percent']:+.1f}%..{interval['high_percent']:+.1f}%"


def rate_text(fps):
    return f"{fps:.1f}" if fps < 100 else f"{fps:.0f}"


def table_rows(comparison):
    header = ["test", "side", "baseline", "contender", "change", "95% interval", "verdict"]
    lines = []
    for test in comparison["tests"]:
        change = test["change"]
        for side in change["sides"]:
            lines.append([test["name"], side["side"], rate_text(side["before_fps"]), rate_text(side["after_fps"]),
                          change_text(side), interval_text(side), verdict_of(side, "faster", "slower")])
        for ratio in change["ratios"]:
            lines.append([test["name"], f"{ratio['side']}/{ratio['baseline']}", f"{ratio['before_percent']}%",
                          f"{ratio['after_percent']}%", change_text(ratio), interval_text(ratio),
                          verdict_of(ratio, "higher", "lower")])
    return header, lines


def speed_warnings(comparison):
    """One warning per CPU whose speed moved, naming the tests where it did."""
    moved = {}
    for test in comparison["tests"]:
        for speed in test["change"]["machine_speed"]:
            moved.setdefault(speed["cpu"], (speed, []))[1].append(test["name"])
    warnings = []
    for cpu, (speed, tests) in sorted(moved.items()):
        before, after = speed["before_blit_probe_ms"], speed["after_blit_probe_ms"]
        warnings.append(f"the machine ran at another speed: CPU {cpu} blended a window in {before:.2f} ms in the "
                        f"baseline and {after:.2f} ms in the contender ({after / before - 1:+.0%}) in "
                        f"{', '.join(tests)}; the SDL side's frames follow that speed, so a change may be the "
                        "machine's")
    return warnings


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
    parser.add_argument("--program", default=None, metavar="PATH",
                        help="the sdl-sfml-bench that compares (default: build/sdl-sfml-bench beside the scripts, "
                             "else the one on the PATH)")
    arguments = parser.parse_args()
    comparison = program_comparison(arguments.program or default_program(), arguments.baseline,
                                    arguments.contender, arguments.noise)

    warnings = list(comparison["warnings"]) + speed_warnings(comparison)
    warnings += [f"{name} is only in the baseline" for name in comparison["only_in_baseline"]]
    warnings += [f"{name} is only in the contender" for name in comparison["only_in_contender"]]
    for warning in warnings:
        print(f"{PROGRAM}: warning: {warning}", file=sys.stderr)
    header, lines = table_rows(comparison)
    (write_markdown if arguments.markdown else write_text)(header, lines)
    return 0


if __name__ == "__main__":
    sys.exit(main())
