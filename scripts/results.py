"""Reading the results files that sdl-sfml-bench writes with --json.

Shared by plot.py and compare.py: loading and checking a file, and the
figures both draw from it. A file that is not a results file, or lacks a
field, raises ResultsError with a one-line reason.
"""

import argparse
import json
import statistics
import sys

# Files from before the sides were listed hold these two.
TWO_SIDES = ({"name": "SDL", "key": "sdl"}, {"name": "SFML", "key": "sfml"})


class ResultsError(Exception):
    pass


class OneLineParser(argparse.ArgumentParser):
    """An argument parser whose errors are one line and status 2."""

    def error(self, message):
        fail(self.prog, message)


def fail(program, message):
    print(f"{program}: {message}", file=sys.stderr)
    sys.exit(2)


def require(program, *modules):
    """Imports the modules, or fails in one line saying how to get them:
    many machines' python3 lacks them, Debian's own has them once
    scripts/setup.sh has run."""
    import importlib

    for module in modules:
        try:
            importlib.import_module(module)
        except ImportError:
            fail(program, f"this Python ({sys.executable}) has no {module.split('.')[0]}: run scripts/setup.sh, "
                          "then the script with Debian's own /usr/bin/python3, as its first line names it")


def _require(mapping, key, kind, where):
    if not isinstance(mapping, dict) or key not in mapping:
        raise ResultsError(f"{where} has no '{key}'")
    value = mapping[key]
    if not isinstance(value, kind) or isinstance(value, bool) and kind is not bool:
        raise ResultsError(f"'{key}' in {where} is not what a results file holds")
    return value


def _check_trial(trial, where):
    _require(trial, "frames", int, where)
    _require(trial, "seconds", (int, float), where)
    times = _require(trial, "frame_times_ms", list, where)
    if not all(isinstance(t, (int, float)) for t in times):
        raise ResultsError(f"{where} has frame times that are not numbers")


def sides(document):
    """The sides a results file holds, each a dict with its "name" and the
    "key" its figures sit under; the first is the one the others are
    compared with."""
    return document["settings"].get("sides", TWO_SIDES)


def side_keys(document):
    return [side["key"] for side in sides(document)]


def _check_sides(settings, where):
    listed = settings.get("sides", TWO_SIDES)
    if not isinstance(listed, (list, tuple)) or not listed:
        raise ResultsError(f"'sides' in {where} is not what a results file holds")
    for side in listed:
        _require(side, "name", str, f"a side of {where}")
        _require(side, "key", str, f"a side of {where}")


def _check_runs(runs, keys, where):
    for run in runs:
        _require(run, "run", int, where)
        for side in keys:
            _check_trial(_require(run, side, dict, where), f"{where}, run {run['run']}, {side}")


def load(path):
    """The results file at path, checked; raises ResultsError."""
    try:
        with open(path, encoding="utf-8") as file:
            document = json.load(file)
    except OSError as error:
        raise ResultsError(f"cannot read {path}: {error.strerror}") from None
    except (json.JSONDecodeError, UnicodeDecodeError):
        raise ResultsError(f"{path} is not JSON") from None
    if not isinstance(document, dict) or document.get("program", {}).get("name") != "sdl-sfml-bench":
        raise ResultsError(f"{path} is not a results file of sdl-sfml-bench")
    where = path
    settings = _require(document, "settings", dict, where)
    _check_sides(settings, where)
    keys = side_keys(document)
    _require(document, "environment", dict, where)
    tests = _require(document, "tests", list, where)
    for test in tests:
        name = _require(test, "name", str, f"a test of {where}")
        if settings.get("sweep"):
            for point in _require(test, "points", list, f"{name} in {where}"):
                _require(point, "sprites", int, f"a point of {name}")
                for side in keys:
                    _require(point, f"{side}_fps", (int, float), f"a point of {name}")
                _check_runs(_require(point, "runs", list, f"a point of {name}"), keys,
                            f"{name} at {point['sprites']}")
            _require(test, "summary", dict, f"{name} in {where}")
        else:
            _check_runs(_require(test, "runs", list, f"{name} in {where}"), keys, f"{name} in {where}")
            summary = _require(test, "summary", dict, f"{name} in {where}")
            if len(keys) > 1:
                _require(summary, "ratio", dict, f"the summary of {name}")
    return document


def is_sweep(document):
    return bool(document["settings"].get("sweep"))


def frames_per_second(trial):
    """A trial's frames over the time they took; 0 when it showed none."""
    if not trial["frame_times_ms"] or trial["seconds"] <= 0:
        return 0.0
    return len(trial["frame_times_ms"]) / trial["seconds"]


def side_rates(test, side):
    """Frames per second of each run of a test, on one side."""
    return [frames_per_second(run[side]) for run in test["runs"]]


def side_frames(test, side):
    """The frame count of each run of a test, on one side."""
    return [run[side]["frames"] for run in test["runs"]]


def median(values):
    return statistics.median(values) if values else 0.0


def comparisons(document, test):
    """Each side after the first against the first: (label, ratio), the label
    as "SFML/SDL"."""
    found = test["summary"].get("comparisons")
    listed = sides(document)
    if found is None and len(listed) > 1:
        found = [{"side": listed[1]["name"], "baseline": listed[0]["name"], "ratio": test["summary"]["ratio"]}]
    found = found or []
    return [(f"{comparison['side']}/{comparison['baseline']}", comparison["ratio"]) for comparison in found]


def ratio_text(ratio):
    """'66% (53% to 77%)', '66%' without an interval, '-' when not comparable."""
    if not ratio or ratio.get("percent") is None:
        return "-"
    text = f"{ratio['percent']}%"
    interval = ratio.get("interval")
    if interval:
        text += f" ({round(interval['low'] * 100)}% to {round(interval['high'] * 100)}%)"
    return text


def environment_line(environment):
    """Renderer, CPU and library versions in one line."""
    parts = [
        environment.get("gl_renderer", "no OpenGL renderer recorded"),
        environment.get("cpu_model", "unknown CPU"),
        "SDL {} (SDL_ttf {}, SDL_gfx {}), SFML {}".format(
            environment.get("sdl_version", "?"),
            environment.get("sdl_ttf_version", "?"),
            environment.get("sdl_gfx_version", "?"),
            environment.get("sfml_version", "?"),
        ),
    ]
    return " | ".join(parts)


# The machine's speed in a measurement, from each trial's blit probe (results
# files from version 0.7.0 on). On a shared machine the cache a CPU shares
# with its neighbours runs at one speed for minutes, then another; the SDL
# side's frames follow it. Two measurements whose CPUs blended a window more
# than this far apart met different machines.
MACHINE_SPEED_TOLERANCE = 0.10


def machine_speed(document):
    """Each CPU's median blit probe time (ms) over every trial of the
    measurement, by CPU number (a trial without `probe_cpus` numbers them by
    place); None when its trials hold no blit probe."""
    times = {}
    keys = side_keys(document)
    for test in document["tests"]:
        for run in test.get("runs", []):
            for key in keys:
                machine = run.get(key, {}).get("machine", {})
                probes = machine.get("blit_probe_ms", [])
                for cpu, probe in zip(machine.get("probe_cpus", range(len(probes))), probes):
                    times.setdefault(cpu, []).append(probe)
    return {cpu: median(times[cpu]) for cpu in sorted(times)} or None


def machine_speed_text(speed):
    """'CPU 0 0.47 ms, CPU 1 0.61 ms', or 'not recorded'."""
    if not speed:
        return "not recorded"
    return ", ".join(f"CPU {cpu} {ms:.2f} ms" for cpu, ms in speed.items())


def machine_speed_changes(before, after):
    """(cpu, before ms, after ms) of each CPU both measurements probed whose
    blit probe's median moved by more than MACHINE_SPEED_TOLERANCE."""
    if not before or not after:
        return []
    return [(cpu, before[cpu], ms) for cpu, ms in after.items()
            if cpu in before and abs(ms / before[cpu] - 1) > MACHINE_SPEED_TOLERANCE]
