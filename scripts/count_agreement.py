#!/usr/bin/python3
"""How well a count of work stands for time: for each test and each side
after the first, the side's frame time as a share of the first side's,
timed, beside the same share counted in instructions and in estimated
cycles (--count cycles), and each count's ratio to the time's: 1.00 where
the count stands for time exactly, above where it makes the side dearer
than it is. The conditions are made alike: the rasteriser runs the same
threads in both (LP_NUM_THREADS), both run on the same CPUs (taskset), and
the X server is counted or not as asked (the timed runs always include its
time). The output is a Markdown table.

    scripts/count_agreement.py [--program PATH] [--tests LIST] [--sides LIST]
        [--runs N] [--seconds S] [--frames N] [--cpus LIST]
        [--rasteriser-threads N] [--count-x-server] [--keep FOLDER]

It runs the program, so it needs a display (scripts/xvfb.sh). Defaults:
the program of build/ beside this script, every test, sdl,sfml, 3 runs of
2 s, 5 counted frames, the CPUs this process has and 2 rasteriser threads.
--keep FOLDER keeps the two results files the table is made of there
(timed.json, count.json).
"""

import json
import math
import os
import subprocess
import sys
import tempfile

PROGRAM = "count_agreement.py"
HERE = os.path.dirname(os.path.abspath(__file__))


def fail(message, status=2):
    print(f"{PROGRAM}: {message}", file=sys.stderr)
    sys.exit(status)


OPTIONS = {  # name: (default, a check of its value or None)
    "--program": (os.path.join(HERE, "..", "build", "sdl-sfml-bench"), None),
    "--tests": ("", None),
    "--sides": ("sdl,sfml", None),
    "--runs": ("3", lambda v: v.isdigit() and int(v) >= 1),
    "--seconds": ("2", lambda v: _positive_number(v)),
    "--frames": ("5", lambda v: v.isdigit() and int(v) >= 1),
    "--cpus": ("", lambda v: all(part.replace("-", "").isdigit() for part in v.split(","))),
    "--rasteriser-threads": ("2", lambda v: v.isdigit()),
    "--keep": ("", os.path.isdir),
}


def _positive_number(text):
    try:
        return float(text) > 0
    except ValueError:
        return False


def parse(arguments):
    settings = {name: default for name, (default, _) in OPTIONS.items()}
    settings["--count-x-server"] = False
    words = list(arguments)
    while words:
        word = words.pop(0)
        if word == "--count-x-server":
            settings[word] = True
            continue
        if word not in OPTIONS:
            fail(f"unknown argument: {word} (see the script's header for its usage)")
        if not words:
            fail(f"{word} needs a value")
        value = words.pop(0)
        check = OPTIONS[word][1]
        if check and not check(value):
            fail(f"{word} {value}: not a valid value")
        settings[word] = value
    if not os.access(settings["--program"], os.X_OK):
        fail(f"no program at {settings['--program']} (build it, or give --program)")
    return settings


def run_program(settings, arguments, json_path):
    """Runs the program on the chosen CPUs with the chosen rasteriser
    threads; its JSON, or a failure in one line."""
    command = [settings["--program"], *arguments, "--sides", settings["--sides"], "--json", json_path, "--no-save"]
    if settings["--tests"]:
        command += ["--tests", settings["--tests"]]
    if settings["--cpus"]:
        command = ["taskset", "-c", settings["--cpus"], *command]
    environment = dict(os.environ, LP_NUM_THREADS=settings["--rasteriser-threads"])
    done = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if done.returncode != 0:
        last = (done.stderr.strip().splitlines() or ["no message"])[-1]
        fail(f"{' '.join(arguments[:2])} failed (status {done.returncode}): {last}", 1)
    with open(json_path) as file:
        return json.load(file)


def timed_rates(document):
    """{(test, side key): frames per second} from a timed document."""
    rates = {}
    for test in document["tests"]:
        for key, side in test["summary"].items():
            if isinstance(side, dict) and "rate" in side and side["rate"].get("fps"):
                rates[(test["name"], key)] = side["rate"]["fps"]
    return rates


def counted_work(document):
    """{(test, side key): (instructions, estimated cycles) per frame}."""
    work = {}
    for test in document["tests"]:
        for key, side in test["count"].items():
            if side.get("instructions_per_frame") and side.get("estimated_cycles_per_frame"):
                work[(test["name"], key)] = (side["instructions_per_frame"], side["estimated_cycles_per_frame"])
    return work


def nearer(instructions, cycles):
    """The proxy whose ratio to time is nearer 1, on a log scale."""
    if abs(abs(math.log(instructions)) - abs(math.log(cycles))) < 0.01:
        return "alike"
    return "instructions" if abs(math.log(instructions)) < abs(math.log(cycles)) else "cycles"


def table(timed, count):
    rates, work = timed_rates(timed), counted_work(count)
    keys = [side["key"] for side in count["settings"]["sides"]]
    names = {side["key"]: side["name"] for side in count["settings"]["sides"]}
    rows = [
        "| Test | Side | Time, of " + names[keys[0]] + "'s | Instructions, of its | Cycles, of its "
        "| Instructions / time | Cycles / time | Nearer |",
        "|:-----|:-----|-----:|-----:|-----:|-----:|-----:|:-----|",
    ]
    for test in count["tests"]:
        first = (test["name"], keys[0])
        for key in keys[1:]:
            this = (test["name"], key)
            if first not in rates or this not in rates or first not in work or this not in work:
                rows.append(f"| {test['name']} | {names[key]} | failed | | | | | |")
                continue
            time_ratio = rates[first] / rates[this]
            instructions = work[this][0] / work[first][0]
            cycles = work[this][1] / work[first][1]
            rows.append(
                f"| {test['name']} | {names[key]} | {time_ratio:.2f} | {instructions:.2f} | {cycles:.2f} "
                f"| {instructions / time_ratio:.2f} | {cycles / time_ratio:.2f} "
                f"| {nearer(instructions / time_ratio, cycles / time_ratio)} |"
            )
    return rows


def conditions_line(settings):
    cpus = settings["--cpus"] or "this process's own"
    server = "counted" if settings["--count-x-server"] else "not counted (but timed)"
    return (
        f"\n{settings['--runs']} timed runs of {settings['--seconds']} s and {settings['--frames']} counted frames a side; "
        f"the rasteriser on {settings['--rasteriser-threads']} threads, on CPUs {cpus}; the X server's work {server}."
    )


def main(arguments):
    settings = parse(arguments)
    with tempfile.TemporaryDirectory(prefix="count-agreement-") as temporary:
        folder = settings["--keep"] or temporary
        timed = run_program(
            settings,
            ["--runs", settings["--runs"], "--seconds", settings["--seconds"], "--no-wait"],
            os.path.join(folder, "timed.json"),
        )
        count_arguments = ["--count", "cycles", "--frames", settings["--frames"]]
        if settings["--count-x-server"]:
            count_arguments.append("--count-x-server")
        count = run_program(settings, count_arguments, os.path.join(folder, "count.json"))
    print("\n".join(table(timed, count)))
    print(conditions_line(settings))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
