"""Tests of scripts/plot.py, compare.py, agreement.py and history.py on results files that the
benchmark program writes in short runs, and of library.sh and the test command. Run by CTest,
which sets BENCH_PROGRAM, BENCH_INPUT_DIR and BENCH_SCRIPTS."""

import atexit
import glob
import json
import math
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import zlib

import matplotlib.image
import numpy

PROGRAM = os.environ["BENCH_PROGRAM"]
INPUT_DIR = os.environ["BENCH_INPUT_DIR"]
SCRIPTS = os.environ["BENCH_SCRIPTS"]
# The measurement modes keep a history in XDG_DATA_HOME by default: a place
# of this process's own, never the real home.
DATA_HOME = tempfile.mkdtemp(prefix="bench-test-data-")
os.environ["XDG_DATA_HOME"] = DATA_HOME
atexit.register(shutil.rmtree, DATA_HOME, True)
SDL_COLOUR = (0x2F, 0x6D, 0xB5)
SFML_COLOUR = (0xE0, 0x7B, 0x00)
SDL2_COLOUR = (0x3A, 0x9A, 0x4A)
RING_COLOUR = (0xD6, 0x27, 0x28)


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=240)


def pixels_near(image, colour, tolerance=8):
    rgb = (image[:, :, :3] * 255).round()
    return int((numpy.abs(rgb - numpy.array(colour)).max(axis=2) <= tolerance).sum())


class Scripts(unittest.TestCase):
    # The results files the tests read, each measured when a test first asks
    # for it and read, never changed, by the tests after it.
    MEASUREMENTS = {
        "runs": ("--runs", "2", "--seconds", "0.3", "--tests", "sprites,static-text"),
        "single": ("--seconds", "0.3", "--tests", "dynamic-text"),
        "three": ("--sides", "sdl,sfml,sdl2", "--runs", "2", "--seconds", "0.2", "--tests", "static-text"),
        "sweep": ("--sweep", "--seconds", "0.2", "--tests", "sprites"),
        "few": ("--runs", "4", "--seconds", "0.2", "--tests", "sprites", "--sprites", "250"),
    }

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="bench-scripts-")
        for name in ["image%d.bmp" % k for k in range(1, 6)] + ["cheeseburger.ttf"]:
            shutil.copy(os.path.join(INPUT_DIR, name), cls.dir)

    def __getattr__(self, name):
        if name not in Scripts.MEASUREMENTS:
            raise AttributeError(name)
        path = os.path.join(self.dir, f"{name}.json")
        done = run([PROGRAM, "--no-wait", "--json", path, *Scripts.MEASUREMENTS[name]], self.dir)
        assert done.returncode == 0, done.stderr
        setattr(Scripts, name, path)
        return path

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def script(self, name, *arguments):
        # compare.py asks the program under test, wherever it was built.
        program = ("--program", PROGRAM) if name == "compare.py" and "--program" not in arguments else ()
        return run([os.path.join(SCRIPTS, name), *arguments, *program], self.dir)

    def check_chart(self, results, chart):
        done = self.script("plot.py", results, "-o", chart)
        self.assertEqual(done.returncode, 0, done.stderr)
        image = matplotlib.image.imread(os.path.join(self.dir, chart))
        height, width = image.shape[:2]
        self.assertGreater(width, 600)
        self.assertGreater(height, 500)
        self.assertGreater(image[:, :, :3].std(), 0.05, "the chart is blank")
        self.assertGreater(pixels_near(image, SDL_COLOUR), 200, "no SDL colour")
        self.assertGreater(pixels_near(image, SFML_COLOUR), 200, "no SFML colour")

    def test_plot_draws_runs_a_single_run_and_a_sweep(self):
        for results, chart in ((self.runs, "runs.png"), (self.single, "single.png"), (self.sweep, "sweep.png")):
            with self.subTest(results=os.path.basename(results)):
                self.check_chart(results, chart)

    def test_a_third_side_is_drawn_in_its_own_colour_and_compared(self):
        self.check_chart(self.three, "three.png")
        image = matplotlib.image.imread(os.path.join(self.dir, "three.png"))
        self.assertGreater(pixels_near(image, SDL2_COLOUR), 200, "no SDL2 colour")

        done = self.script("compare.py", self.three, self.three)
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = [line.split() for line in done.stdout.splitlines()]
        compared = {(row[0], row[1]) for row in rows if len(row) > 2}
        for side in ("SDL", "SFML", "SDL2", "SFML/SDL", "SDL2/SDL"):
            self.assertIn(("static-text", side), compared, done.stdout)

    def test_plot_writes_svg(self):
        done = self.script("plot.py", self.runs, "-o", "chart.svg")
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(os.path.join(self.dir, "chart.svg"), encoding="utf-8") as svg:
            text = svg.read()
        self.assertTrue(text.lstrip().startswith("<?xml") and "<svg" in text, "not an SVG file")
        self.assertTrue("#2f6db5" in text and "#e07b00" in text, "a library's colour is missing")

    def test_compare_finds_a_known_difference(self):
        # The same runs with every frame taking 16 times as long, as if with
        # 16 times the sprites, each figure known to +-5%: every run slower,
        # whatever the machine did while it measured.
        few = self.with_known_intervals(self.few, "few-known.json")
        many = self.slowed(few, "many.json", {"sdl": 16, "sfml": 16}, sprites=4000)
        done = self.script("compare.py", few, many)
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = [line.split() for line in done.stdout.splitlines()]
        verdicts = {(row[0], row[1]): row for row in rows if len(row) > 2 and row[1] in ("SDL", "SFML")}
        for side in ("SDL", "SFML"):
            row = verdicts[("sprites", side)]
            self.assertEqual(row[-1], "slower", done.stdout)
            self.assertAlmostEqual(float(row[4].rstrip("%")), -93.75, delta=0.06, msg="the change of 16 times as long")
            low, high = (float(end.rstrip("%")) for end in row[5].split(".."))
            self.assertLess(low, high)
            self.assertLess(high, 0, "an interval that leaves out no change")
        self.assertIn("settings differ in sprites", done.stderr)
        self.assertIn("SFML/SDL", done.stdout)

    def test_compare_says_faster_or_slower_either_way(self):
        # Four runs against four, each side's rate and the ratio known to
        # +-5%: in the second file SDL draws twice the first's frames and SFML
        # four times, so the ratio doubles too. Faster and higher one way, slower and
        # lower the other; within noise where --noise is above the change.
        with open(self.few, encoding="utf-8") as file:
            document = json.load(file)

        def with_frames(name, frames):
            rates = {}
            for side in ("sdl", "sfml"):
                for run, count in zip(document["tests"][0]["runs"], frames[side]):
                    run[side]["frames"] = count
                    run[side]["frame_times_ms"] = [1000.0 / count] * count
                    run[side]["seconds"] = 1.0
                # The program's figure for such runs: their geometric mean,
                # here with an interval of +-5%.
                fps = math.exp(sum(math.log(count) for count in frames[side]) / len(frames[side]))
                document["tests"][0]["summary"][side]["rate"] = {
                    "fps": fps, "interval": {"confidence": 0.95, "low": fps / 1.05, "high": fps * 1.05,
                                             "degrees_of_freedom": 3}}
                rates[side] = fps
            share = rates["sfml"] / rates["sdl"]
            ratio = {"comparable_runs": 4, "percent": int(share * 100),
                     "interval": {"confidence": 0.95, "low": share / 1.05, "high": share * 1.05,
                                  "degrees_of_freedom": 3}}
            document["tests"][0]["summary"]["ratio"] = ratio
            document["tests"][0]["summary"]["comparisons"][0]["ratio"] = ratio
            path = os.path.join(self.dir, name)
            with open(path, "w", encoding="utf-8") as file:
                json.dump(document, file)
            return path, rates

        slow = with_frames("slow.json", {"sdl": [10, 11, 12, 13], "sfml": [10, 11, 13, 13]})
        fast = with_frames("fast.json", {"sdl": [20, 22, 24, 26], "sfml": [40, 45, 47, 53]})
        cases = ((slow, fast, (), ("faster", "higher")), (fast, slow, (), ("slower", "lower")),
                 (fast, slow, ("--noise", "80"), ("within noise", "within noise")))
        for (baseline, before), (contender, after), noise, (side_word, ratio_word) in cases:
            with self.subTest(words=(side_word, ratio_word)):
                done = self.script("compare.py", baseline, contender, *noise)
                self.assertEqual(done.returncode, 0, done.stderr)
                rows = [line.split() for line in done.stdout.splitlines()]
                for side, key in (("SDL", "sdl"), ("SFML", "sfml")):
                    row = next(row for row in rows if row[:2] == ["sprites", side])
                    self.assertEqual(" ".join(row[6:]), side_word, done.stdout)
                    self.assertEqual(row[4], f"{(after[key] / before[key] - 1) * 100:+.1f}%", done.stdout)
                row = next(row for row in rows if row[:2] == ["sprites", "SFML/SDL"])
                self.assertEqual(" ".join(row[6:]), ratio_word, done.stdout)

    def test_compare_names_the_tests_only_one_file_holds(self):
        for baseline, contender, where in ((self.runs, self.few, "baseline"), (self.few, self.runs, "contender")):
            with self.subTest(where=where):
                done = self.script("compare.py", baseline, contender)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn(f"compare.py: warning: static-text is only in the {where}\n", done.stderr)
                self.assertEqual(done.stderr.count(" is only in the "), 1, done.stderr)

    def test_compare_finds_no_change_between_a_file_and_itself(self):
        for markdown in ((), ("--markdown",)):
            done = self.script("compare.py", self.runs, self.runs, *markdown)
            self.assertEqual(done.returncode, 0, done.stderr)
            body = [line for line in done.stdout.splitlines() if " SDL " in line or " SFML " in line]
            self.assertEqual(len(body), 4)
            for line in body:
                self.assertIn("no clear change", line)
                self.assertIn("+0.0%", line)
            self.assertNotIn("environments differ", done.stderr)
        self.assertTrue(done.stdout.startswith("| test | side |"))

    def test_plot_draws_each_sides_own_rates(self):
        """Runs of known rates, SDL's 10 to 13 frames per second and SFML's
        four times as many: each side's bar stands at its own median run,
        in its own colour, with whiskers from its slowest to its fastest."""
        import runpy
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.colors
        import matplotlib.pyplot as plt

        with open(self.few, encoding="utf-8") as file:
            document = json.load(file)
        for run, count in zip(document["tests"][0]["runs"], [10, 11, 12, 13]):
            for side, factor in (("sdl", 1), ("sfml", 4)):
                run[side]["frames"] = count * factor
                run[side]["frame_times_ms"] = [1000.0 / (count * factor)] * (count * factor)
                run[side]["seconds"] = 1.0
        plot = runpy.run_path(os.path.join(SCRIPTS, "plot.py"))
        figure = plot["draw_measurement"](plt, document)
        bars = [container for container in figure.axes[0].containers if hasattr(container, "errorbar")]
        drawn = [(round(bar.patches[0].get_height(), 6), matplotlib.colors.to_hex(bar.patches[0].get_facecolor()),
                  [round(end, 6) for end in bar.errorbar.lines[2][0].get_segments()[0][:, 1]]) for bar in bars]
        plt.close(figure)
        self.assertEqual(drawn, [(11.5, "#2f6db5", [10, 13]), (46.0, "#e07b00", [40, 52])])

    def test_plot_draws_each_side_in_the_colour_its_file_gives(self):
        """The program writes each side's colour into the file, its library's; a file written
        before sides carried their colours is drawn in the colours of its sides' places."""
        import runpy
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.colors
        import matplotlib.pyplot as plt

        with open(self.few, encoding="utf-8") as file:
            document = json.load(file)
        sides = document["settings"]["sides"]
        self.assertEqual([side["colour"] for side in sides], ["#2f6db5", "#e07b00"])
        plot = runpy.run_path(os.path.join(SCRIPTS, "plot.py"))

        def bar_colours():
            figure = plot["draw_measurement"](plt, document)
            bars = [container for container in figure.axes[0].containers if hasattr(container, "errorbar")]
            colours = [matplotlib.colors.to_hex(bar.patches[0].get_facecolor()) for bar in bars]
            plt.close(figure)
            return colours

        sides[0]["colour"] = "#16a085"
        self.assertEqual(bar_colours(), ["#16a085", "#e07b00"])
        for side in sides:
            del side["colour"]
        self.assertEqual(bar_colours(), ["#2f6db5", "#e07b00"])

    def test_close_labels_of_the_sweep_chart_stack_instead_of_overlapping(self):
        import runpy

        label_offsets = runpy.run_path(os.path.join(SCRIPTS, "plot.py"))["label_offsets"]
        cases = [
            ([1044, 1152, 1217], [-11, -21, -31]),
            ([1217, 1044, 1152], [-31, -11, -21]),
            ([273, 1037, 2250], [-11, -11, -11]),
            ([500, 520, 4000, 4100], [-11, -21, -11, -21]),
            ([], []),
        ]
        for counts, offsets in cases:
            with self.subTest(counts=counts):
                self.assertEqual(label_offsets(counts), offsets)

    def test_a_python_without_the_libraries_is_told_how_to_get_them(self):
        # A Python whose matplotlib and scipy cannot be imported.
        stubs = tempfile.mkdtemp(prefix="bench-stubs-", dir=self.dir)
        for module in ("matplotlib", "scipy"):
            os.makedirs(os.path.join(stubs, module))
            with open(os.path.join(stubs, module, "__init__.py"), "w", encoding="utf-8") as file:
                file.write("raise ImportError('not installed here')\n")
        environment = dict(os.environ, PYTHONPATH=stubs)
        for case in (("plot.py", self.runs, "-o", "x.png"), ("agreement.py", self.runs, self.runs)):
            with self.subTest(script=case[0]):
                done = subprocess.run(["/usr/bin/python3", os.path.join(SCRIPTS, case[0]), *case[1:]], cwd=self.dir,
                                      capture_output=True, text=True, timeout=60, env=environment)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertIn("scripts/setup.sh", done.stderr)
                self.assertIn("/usr/bin/python3", done.stderr)
                self.assertNotIn("Traceback", done.stderr)

    def test_agreement_weighs_each_files_figure_by_its_interval(self):
        """Two files whose intervals lie apart by 0.5 on the log scale, each
        0.2 wide on either side: read as 95% intervals, Cochran's Q is
        0.25 / (2 * (0.2 / 1.96)^2) = 12.0 on each of the two rows; a file
        and its copy agree exactly."""
        with open(self.runs, encoding="utf-8") as file:
            document = json.load(file)

        def with_interval(name, centre):
            for test in document["tests"]:
                for comparison in test["summary"]["comparisons"]:
                    comparison["ratio"]["interval"] = {"confidence": 0.95, "low": math.exp(centre - 0.2),
                                                       "high": math.exp(centre + 0.2), "degrees_of_freedom": 2}
            path = os.path.join(self.dir, name)
            with open(path, "w", encoding="utf-8") as file:
                json.dump(document, file)
            return path

        low, high = with_interval("low.json", 0.0), with_interval("high.json", 0.5)
        done = self.script("agreement.py", low, high)
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = [line for line in done.stdout.splitlines() if line.startswith(("sprites ", "static-text "))]
        self.assertEqual(len(rows), 2, done.stdout)
        for row in rows:
            self.assertEqual(row.split()[-3:-1], ["12.0", "1"], row)
            self.assertIn("% (82% to 122%) ", row, "each file's interval, low to high")
        self.assertIn("Q summed over the rows: 24.0 on 2 degrees of freedom", done.stdout)
        self.assertIn("the intervals promise more than separate measurements hold", done.stdout)
        # A file from before the comparisons and the sides were written: its
        # one ratio is SFML's to SDL's, and is held against the other's.
        with open(low, encoding="utf-8") as file:
            older = json.load(file)
        del older["settings"]["sides"]
        for test in older["tests"]:
            test["summary"]["ratio"] = test["summary"].pop("comparisons")[0]["ratio"]
        done = self.script("agreement.py", self.write_document("older.json", older), high)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("Q summed over the rows: 24.0 on 2 degrees of freedom", done.stdout)

        # A third file that lacks one of the tests: the rows are of the test
        # every file holds.
        with open(high, encoding="utf-8") as file:
            fewer = json.load(file)
        fewer["tests"] = [test for test in fewer["tests"] if test["name"] == "sprites"]
        done = self.script("agreement.py", low, high, self.write_document("fewer.json", fewer))
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = [line for line in done.stdout.splitlines() if line.startswith(("sprites ", "static-text "))]
        self.assertEqual([row.split()[0] for row in rows], ["sprites"], done.stdout)

        done = self.script("agreement.py", low, with_interval("copy.json", 0.0), "--markdown")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("| sprites | SFML/SDL | ", done.stdout)
        self.assertIn("Q summed over the rows: 0.0 on 2 degrees of freedom", done.stdout)
        self.assertIn("they agree as their intervals say", done.stdout)

    def test_a_machine_met_at_another_speed_is_named(self):
        """The same measurement, its probes on CPUs 2 and 3, with every blit
        probe a third slower, or a quarter faster: compare.py warns that the
        machine ran at another speed, naming the CPUs by their numbers, and
        agreement.py names them; a file against itself draws neither."""
        def probed(name, factor):
            with open(self.runs, encoding="utf-8") as file:
                document = json.load(file)
            for test in document["tests"]:
                for run in test["runs"]:
                    for side in ("sdl", "sfml"):
                        machine = run[side]["machine"]
                        machine["probe_cpus"] = [2, 3][:len(machine["blit_probe_ms"])]
                        machine["blit_probe_ms"] = [ms * factor for ms in machine["blit_probe_ms"]]
                # The program's medians, as it wrote them.
                probes = test["summary"]["blit_probe_ms"]
                test["summary"]["blit_probe_ms"] = {str(cpu): ms * factor
                                                    for cpu, ms in zip((2, 3), probes.values())}
            return self.write_document(name, document)

        baseline = probed("cpus-2-3.json", 1)
        for name, factor, change in (("slower-machine.json", 4 / 3, r"\+33%"), ("faster-machine.json", 3 / 4, "-25%")):
            with self.subTest(name):
                other = probed(name, factor)
                done = self.script("compare.py", baseline, other)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertRegex(done.stderr, r"the machine ran at another speed: CPU 2 blended a window in "
                                              rf"[0-9.]+ ms in the baseline and [0-9.]+ ms in the contender "
                                              rf"\({change}\) in sprites, static-text;")
                self.assertNotIn("CPU 0", done.stderr, "CPUs named by their place")
                done = self.script("agreement.py", baseline, other)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn("the files met the machine at different speeds (CPU 2", done.stdout)
                self.assertIn(f"{name}: CPU 2 ", done.stdout)

        done = self.script("compare.py", baseline, baseline)
        self.assertNotIn("another speed", done.stderr)
        done = self.script("agreement.py", baseline, baseline)
        self.assertNotIn("different speeds", done.stdout)

    def write_document(self, name, document):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8") as file:
            json.dump(document, file)
        return path

    def with_known_intervals(self, path, name, spread=1.05):
        """The results file at path with each ratio's and each side's rate
        interval set to its figure over and times spread, on three degrees of
        freedom: what the runs of a busy machine gave it no longer decides
        whether a change is clear."""
        with open(path, encoding="utf-8") as file:
            document = json.load(file)
        for test in document["tests"]:
            summary = test["summary"]
            for side in ("sdl", "sfml"):
                rate = summary[side]["rate"]
                rate["interval"].update(low=rate["fps"] / spread, high=rate["fps"] * spread, degrees_of_freedom=3)
            for ratio in [summary["ratio"]] + [c["ratio"] for c in summary["comparisons"]]:
                figure = ratio["percent"] / 100
                ratio["interval"].update(low=figure / spread, high=figure * spread, degrees_of_freedom=3)
        return self.write_document(name, document)

    def slowed(self, path, name, factors, sprites=None):
        """The results file at path as if each side's frames had taken factors[side]
        times as long: its rates, and each side's figure and interval, divided
        by the factor, each ratio's figure and interval by the contender's
        factor over the baseline's; a new measurement."""
        with open(path, encoding="utf-8") as file:
            document = json.load(file)
        document["measurement_id"] += "-" + name
        if sprites:
            document["settings"]["sprites"] = sprites
        for test in document["tests"]:
            for run in test["runs"]:
                for side, factor in factors.items():
                    run[side]["seconds"] *= factor
                    run[side]["frame_times_ms"] = [ms * factor for ms in run[side]["frame_times_ms"]]
            summary = test["summary"]
            for side, factor in factors.items():
                rate = summary[side]["rate"]
                rate["fps"] /= factor
                rate["interval"].update(low=rate["interval"]["low"] / factor, high=rate["interval"]["high"] / factor)
            for ratio in [summary["ratio"]] + [c["ratio"] for c in summary["comparisons"]]:
                scale = factors["sdl"] / factors["sfml"]
                ratio["percent"] = round(ratio["percent"] * scale)
                ratio["interval"].update(low=ratio["interval"]["low"] * scale, high=ratio["interval"]["high"] * scale)
        return self.write_document(name, document)

    def saved_pair(self):
        """A measurement of the static text saved to a history whose earlier
        measurement is a real one slowed by hand (SDL's frames 3 times as
        long, SFML's twice), so that each change and its interval read to
        the digit shown, which a hundredfold fall would round away. The
        history, the earlier and the later JSON files, and the later report.
        The later one is measured while the test runs, so what it makes of
        the change is the machine's: only that the program says the same of
        it both ways is held here."""
        if getattr(Scripts, "pair", None):
            return Scripts.pair
        measured = os.path.join(self.dir, "static.json")
        done = run([PROGRAM, "--no-wait", "--runs", "4", "--seconds", "0.3", "--tests", "static-text", "--json",
                    measured], self.dir)
        self.assertEqual(done.returncode, 0, done.stderr)
        slowed = self.slowed(measured, "slowed.json", {"sdl": 3, "sfml": 2})
        history = os.path.join(self.dir, "pair.db")
        done = self.script("history.py", "import", history, slowed)
        self.assertEqual(done.returncode, 0, done.stderr)
        later = os.path.join(self.dir, "later.json")
        done = run([PROGRAM, "--no-wait", "--runs", "4", "--seconds", "0.3", "--tests", "static-text", "--save",
                    history, "--label", "later", "--json", later], self.dir)
        self.assertEqual(done.returncode, 0, done.stderr)
        Scripts.pair = (history, slowed, later, done.stdout)
        return Scripts.pair

    def test_the_change_line_and_compare_agree(self):
        """The change the program saw while it measured is the one it reads
        back from the two files, to the digit shown and with the same
        verdict, whatever the machine's load made of the verdict."""
        history, first, second, report = self.saved_pair()
        self.assertIn("    since ", report)
        with open(second, encoding="utf-8") as file:
            document = json.load(file)
        done = self.script("compare.py", first, second)
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = {(row[0], row[1]): row for row in (line.split() for line in done.stdout.splitlines()[1:])}
        with open(first, encoding="utf-8") as file:
            earlier = json.load(file)
        words = {"within-noise": "within noise", "no-clear-change": "no clear change", "no-interval": "no verdict"}
        for test in document["tests"]:
            change = test["summary"]["change"]
            entries = [(f"{r['side']}/{r['baseline']}", r, ("higher", "lower")) for r in change["ratios"]] + \
                      [(s["side"], s, ("faster", "slower")) for s in change["sides"]]
            self.assertEqual(len(entries), 3, change)
            for key, entry, (up, down) in entries:
                row = rows[(test["name"], key)]
                self.assertEqual(row[4], f"{entry['change_percent']:+.1f}%", row)
                interval = entry["interval"]
                self.assertEqual(row[5], f"{interval['low_percent']:+.1f}%..{interval['high_percent']:+.1f}%"
                                 if interval else "-", row)
                word = (up if entry["change_percent"] > 0 else down) if entry["verdict"] == "changed" \
                    else words[entry["verdict"]]
                self.assertEqual(" ".join(row[6:]), word, row)
            # The figures the change is between are the two measurements'.
            for ratio, before, after in zip(change["ratios"], earlier["tests"], [test]):
                self.assertEqual(ratio["before_percent"], before["summary"]["ratio"]["percent"])
                self.assertEqual(ratio["after_percent"], after["summary"]["ratio"]["percent"])

    def test_compare_takes_each_sides_rate_and_interval_from_the_file(self):
        """A copy of a file whose SDL rate and interval the program had put
        at twice the figures: compare.py sees SDL twice as fast, though the
        runs are the same. A file from before the rates were written gives no
        verdict on the sides."""
        with open(self.runs, encoding="utf-8") as file:
            document = json.load(file)
        old = json.loads(json.dumps(document))
        for test in document["tests"]:
            rate = test["summary"]["sdl"]["rate"]
            self.assertIsNotNone(rate["interval"], "two runs have an interval")
            rates = [len(run["sdl"]["frame_times_ms"]) / run["sdl"]["seconds"] for run in test["runs"]]
            self.assertAlmostEqual(rate["fps"], math.sqrt(rates[0] * rates[1]), delta=rate["fps"] * 1e-4,
                                   msg="the geometric mean of the runs' rates")
            rate["fps"] *= 2
            rate["interval"].update(low=rate["interval"]["low"] * 2, high=rate["interval"]["high"] * 2)
        for test in old["tests"]:
            for side in ("sdl", "sfml"):
                del test["summary"][side]["rate"]
        done = self.script("compare.py", self.runs, self.write_document("doubled.json", document))
        self.assertEqual(done.returncode, 0, done.stderr)
        sdl_rows = [line.split() for line in done.stdout.splitlines() if line.split()[1:2] == ["SDL"]]
        self.assertEqual(len(sdl_rows), 2, done.stdout)
        for row in sdl_rows:
            self.assertIn("+100.0%", row, "the program's rate, not one worked out again")
        # A file from before the rates were written: each side's rate is
        # taken from its runs, as the history takes it, and these are the
        # same runs (their times in the file to the microsecond, so the
        # change may be a hair below 0).
        done = self.script("compare.py", self.write_document("before-rates.json", old), self.runs)
        self.assertEqual(done.returncode, 0, done.stderr)
        for row in (line.split() for line in done.stdout.splitlines()[1:]):
            if row[1] in ("SDL", "SFML"):
                self.assertIn(row[4], ("+0.0%", "-0.0%"), row)
                self.assertEqual(row[-3:], ["no", "clear", "change"], row)

    def test_an_imported_measurement_is_kept_as_the_program_keeps_it(self):
        """The later measurement of the pair, saved by the program, and its
        results file imported by history.py: the same document (without its
        frame times, which each trial's row keeps) and the same trials."""
        saved, _, later, _ = self.saved_pair()
        imported = os.path.join(self.dir, "imported-later.db")
        done = self.script("history.py", "import", imported, later)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(later, encoding="utf-8") as file:
            measurement_id = json.load(file)["measurement_id"]
        import sqlite3
        rows = {}
        for path in (saved, imported):
            connection = sqlite3.connect(path)
            document = connection.execute("SELECT document FROM measurements WHERE id = ?", (measurement_id,)).fetchone()[0]
            trials = connection.execute("SELECT test, run, side, frames_shown, frame_ms FROM trials WHERE "
                                        "measurement_id = ? ORDER BY test, run, side", (measurement_id,)).fetchall()
            rows[path] = (json.loads(document),
                          [(t, r, s, n, json.loads(zlib.decompress(ms))) for t, r, s, n, ms in trials])
            self.assertNotIn("frame_times_ms", document)
            self.assertNotIn("\n", document)
            connection.close()
        self.assertEqual(rows[saved], rows[imported])
        self.assertGreater(len(rows[saved][1]), 0)

    def test_history_tables_charts_merges_and_imports_once(self):
        history, first, second, _ = self.saved_pair()
        done = self.script("history.py", history, "--chart", "history.png")
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        self.assertTrue(lines[0].startswith("when") and "static-text SFML/SDL" in lines[0], done.stdout)
        self.assertEqual(len(lines[1].split()), len(lines[2].split()) - 1, "only the later one has a label")
        self.assertEqual(lines[2].split()[3], "later")
        self.assertIn("machine 1: cpu_model=", done.stdout)
        image = matplotlib.image.imread(os.path.join(self.dir, "history.png"))
        self.assertGreater(pixels_near(image, SDL_COLOUR), 100, "no machine colour")
        # The chart rings a ratio whose change the program, saving it, called
        # clear: here the later measurement as the program would have saved
        # it had the machine's load left the fall clear. A
        # history of one measurement twice over changed nothing: no ring.
        with open(second, encoding="utf-8") as file:
            clear = json.load(file)
        clear["measurement_id"] += "-clear"
        for test in clear["tests"]:
            for ratio in test["summary"]["change"]["ratios"]:
                ratio["verdict"] = "changed"
        ringed = os.path.join(self.dir, "ringed.db")
        done = self.script("history.py", "import", ringed, first, self.write_document("clear.json", clear))
        self.assertEqual(done.returncode, 0, done.stderr)
        done = self.script("history.py", ringed, "--chart", "ringed.png")
        self.assertEqual(done.returncode, 0, done.stderr)
        image = matplotlib.image.imread(os.path.join(self.dir, "ringed.png"))
        self.assertGreater(pixels_near(image, RING_COLOUR), 50, "the change is not ringed")
        # The same measurement saved with a verdict short of a clear change
        # on every ratio: no ring either.
        unclear = json.loads(json.dumps(clear))
        unclear["measurement_id"] = clear["measurement_id"].replace("-clear", "-unclear")
        for t, test in enumerate(unclear["tests"]):
            for ratio in test["summary"]["change"]["ratios"]:
                ratio["verdict"] = ("no-clear-change", "within-noise")[t % 2]
        unchanged = os.path.join(self.dir, "unchanged.db")
        done = self.script("history.py", "import", unchanged, first, self.write_document("unclear.json", unclear))
        self.assertEqual(done.returncode, 0, done.stderr)
        done = self.script("history.py", unchanged, "--chart", "unchanged.png")
        self.assertEqual(done.returncode, 0, done.stderr)
        image = matplotlib.image.imread(os.path.join(self.dir, "unchanged.png"))
        self.assertGreater(pixels_near(image, SDL_COLOUR), 100, "no machine colour")
        self.assertEqual(pixels_near(image, RING_COLOUR), 0, "a ring where nothing changed")

        merged = os.path.join(self.dir, "merged.db")
        for expected in ("2 of 2 measurements added", "0 of 2 measurements added"):
            done = self.script("history.py", "merge", merged, history)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn(expected, done.stdout)
        done = self.script("history.py", "import", merged, first, second)
        self.assertIn("0 of 2 measurements added", done.stdout, done.stderr)
        import sqlite3
        every_row = {table: f"SELECT * FROM {table} ORDER BY 1, 2, 3, 4" for table in ("measurements", "ratios", "trials")}
        for table, query in every_row.items():
            self.assertEqual(sqlite3.connect(merged).execute(query).fetchall(),
                             sqlite3.connect(history).execute(query).fetchall(), f"the merge lost {table} rows")

        # A results file of an earlier version: no id, no comparisons, no
        # degrees of freedom, no wall time.
        with open(first, encoding="utf-8") as file:
            old = json.load(file)
        del old["measurement_id"]
        for test in old["tests"]:
            del test["summary"]["comparisons"]
            test["summary"]["ratio"]["interval"].pop("degrees_of_freedom")
            for run in test["runs"]:
                for side in ("sdl", "sfml"):
                    run[side].pop("wall_seconds")
        old_path = os.path.join(self.dir, "old.json")
        with open(old_path, "w", encoding="utf-8") as file:
            json.dump(old, file)
        imported = os.path.join(self.dir, "imported.db")
        done = self.script("history.py", "import", imported, old_path, old_path, second)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("2 of 3 measurements added", done.stdout)
        connection = sqlite3.connect(imported)
        self.assertEqual(connection.execute("PRAGMA integrity_check").fetchone()[0], "ok")
        self.assertEqual(connection.execute("SELECT count(*) FROM trials").fetchone()[0], 2 * 4 * 2)
        # A file without degrees of freedom had them from its comparable runs, less one.
        self.assertEqual(connection.execute("SELECT runs, degrees_of_freedom FROM ratios WHERE measurement_id LIKE "
                                            "'sha256:%'").fetchall(), [(4, 3)], "the old file's degrees of freedom")
        saved = sqlite3.connect(history)
        # Rows made from a results file are the rows the program saved.
        with open(second, encoding="utf-8") as file:
            second_id = json.load(file)["measurement_id"]
        for query in ("SELECT test, side, baseline, runs, percent, low, high, degrees_of_freedom, verdict FROM ratios "
                      "WHERE measurement_id = ?",
                      "SELECT test, sprites, run, side, frames, frames_shown, seconds, wall_seconds, frame_ms FROM "
                      "trials WHERE measurement_id = ? ORDER BY run, side",
                      "SELECT id, started, program_version, machine_key, kind, seconds, sprites, warmup, sides, "
                      "allocator, interrupted, document FROM measurements WHERE id = ?"):
            self.assertEqual(connection.execute(query, (second_id,)).fetchall(),
                             saved.execute(query, (second_id,)).fetchall(), query)

        # An interval narrower than a point leaves the whole percent outside
        # it (54% for 54.45% to 54.55%): the chart draws it all the same.
        with open(first, encoding="utf-8") as file:
            narrow = json.load(file)
        narrow["measurement_id"] += "-narrow"
        for test in narrow["tests"]:
            for ratio in [test["summary"]["ratio"]] + [c["ratio"] for c in test["summary"]["comparisons"]]:
                ratio["percent"] = 54
                ratio["interval"].update(low=0.5445, high=0.5455)
        narrow_path = os.path.join(self.dir, "narrow.json")
        with open(narrow_path, "w", encoding="utf-8") as file:
            json.dump(narrow, file)
        done = self.script("history.py", "import", imported, narrow_path)
        self.assertEqual(done.returncode, 0, done.stderr)
        done = self.script("history.py", imported, "--chart", "narrow.png")
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_count_agreement_sets_each_timed_ratio_beside_the_counted_ones(self):
        """A short run: each side's frame time of the first's, timed, beside its
        instructions and estimated cycles of the first's, and each count's
        ratio to the time's, all from the two results files it made, under the
        rasteriser threads asked for."""
        keep = tempfile.mkdtemp(dir=self.dir)
        done = self.script("count_agreement.py", "--program", PROGRAM, "--tests", "static-text", "--runs", "1",
                           "--seconds", "0.2", "--frames", "1", "--rasteriser-threads", "3", "--keep", keep)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        self.assertEqual(lines[0], "| Test | Side | Time, of SDL's | Instructions, of its | Cycles, of its "
                                   "| Instructions / time | Cycles / time | Nearer |")
        cells = [cell.strip() for cell in lines[2].strip("|").split("|")]
        self.assertEqual(cells[:2], ["static-text", "SFML"])
        with open(os.path.join(keep, "timed.json")) as file:
            summary = json.load(file)["tests"][0]["summary"]
        with open(os.path.join(keep, "count.json")) as file:
            count = json.load(file)
        self.assertEqual(count["settings"]["rasteriser_threads"], "3")
        work = count["tests"][0]["count"]
        time = summary["sdl"]["rate"]["fps"] / summary["sfml"]["rate"]["fps"]
        instructions = work["sfml"]["instructions_per_frame"] / work["sdl"]["instructions_per_frame"]
        cycles = work["sfml"]["estimated_cycles_per_frame"] / work["sdl"]["estimated_cycles_per_frame"]
        expected = [time, instructions, cycles, instructions / time, cycles / time]
        self.assertEqual(cells[2:7], [f"{figure:.2f}" for figure in expected])
        nearer = "instructions" if abs(math.log(instructions / time)) < abs(math.log(cycles / time)) else "cycles"
        self.assertIn(cells[7], (nearer, "alike"))
        self.assertIn("the rasteriser on 3 threads", done.stdout)

    def test_bad_input_is_one_line_and_status_two(self):
        def write(name, content):
            path = os.path.join(self.dir, name)
            with open(path, "w", encoding="utf-8") as file:
                file.write(content)
            return path

        with open(self.runs, encoding="utf-8") as file:
            cut = json.load(file)
        del cut["tests"][0]["runs"]
        cases = [
            ("plot.py", "missing.json", "-o", "x.png"),
            ("plot.py", write("text.json", "not json at all"), "-o", "x.png"),
            ("plot.py", write("other.json", '{"name": "something else"}'), "-o", "x.png"),
            ("plot.py", write("cut.json", json.dumps(cut)), "-o", "x.png"),
            ("plot.py", self.runs, "-o", "chart.gif"),
            ("plot.py", self.runs),
            ("compare.py", self.runs, "missing.json"),
            ("compare.py", write("cut2.json", json.dumps(cut)), self.runs),
            ("compare.py", self.sweep, self.runs),
            ("compare.py", self.runs),
            ("compare.py", self.runs, self.runs, "--program", "missing-program"),
            ("agreement.py", self.runs),
            ("agreement.py", self.runs, "missing.json"),
            ("agreement.py", self.sweep, self.runs),
            ("history.py", "missing.db"),
            ("history.py", write("notes.txt", "not a database")),
            ("history.py", self.other_database()),
            ("history.py", "merge", "out.db", write("notes2.txt", "not a database")),
            ("history.py", "import", "out.db", "missing.json"),
            ("history.py", "import", "out.db"),
            ("count_agreement.py", "--runs", "0"),
            ("count_agreement.py", "--seconds"),
            ("count_agreement.py", "--sides-of", "sdl"),
            ("count_agreement.py", "--program", "missing-program"),
        ]
        for case in cases:
            with self.subTest(case=case):
                before = {name: open(os.path.join(self.dir, name), "rb").read() for name in os.listdir(self.dir)
                          if os.path.isfile(os.path.join(self.dir, name))}
                done = self.script(*case)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertNotIn("Traceback", done.stderr)
                self.assertFalse(os.path.exists(os.path.join(self.dir, "x.png")))
                self.assertFalse(os.path.exists(os.path.join(self.dir, "out.db")))
                for name, content in before.items():
                    self.assertEqual(open(os.path.join(self.dir, name), "rb").read(), content, name)

    def test_the_test_command_runs_each_suite_after_its_build(self):
        """scripts/test.sh, with cmake, ctest and the display stood in for by
        commands that note what they are asked: the Release build takes
        longer than the sanitised suite it is made beside, and no suite of
        the Release build starts before that build has ended."""
        root = tempfile.mkdtemp(prefix="bench-test-command-", dir=self.dir)
        stubs, log = os.path.join(root, "stubs"), os.path.join(root, "log")
        os.makedirs(os.path.join(root, "scripts"))
        os.makedirs(stubs)
        for name in ("test.sh", "xvfb.sh"):
            shutil.copy(os.path.join(SCRIPTS, name), os.path.join(root, "scripts", name))
        commands = {
            "scripts/setup.sh": "exit 0",
            "stubs/cmake": 'if [ "$1" = --build ]; then echo "build $2 starts" >>"$LOG"; '
                           'if [ "$2" = build ]; then sleep 2; else sleep 0.2; fi; echo "build $2 ends" >>"$LOG"; '
                           'else mkdir -p "$4"; fi',
            "stubs/ctest": 'echo "suite ${PWD##*/} $*" >>"$LOG"; sleep 0.2',
            "stubs/xvfb-run": 'shift 3; exec "$@"',
            "stubs/taskset": 'if [ "$1" = -pc ]; then echo "pid $2\'s current affinity list: 0,1"; '
                             'else shift 2; exec "$@"; fi',
        }
        for name, body in commands.items():
            path = os.path.join(root, name)
            with open(path, "w", encoding="utf-8") as file:
                file.write(f"#!/bin/bash\n{body}\n")
            os.chmod(path, 0o755)
        environment = dict(os.environ, PATH=stubs + os.pathsep + os.environ["PATH"], LOG=log)
        done = subprocess.run(["bash", os.path.join(root, "scripts", "test.sh")], cwd=root, env=environment,
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(log, encoding="utf-8") as file:
            events = file.read().splitlines()
        built = events.index("build build ends")
        release = [i for i, event in enumerate(events) if event.startswith("suite build ")]
        self.assertGreaterEqual(len(release), 2, events)
        self.assertGreater(min(release), built, events)
        self.assertLess(events.index("build build-sanitize ends"),
                        min(i for i, event in enumerate(events) if event.startswith("suite build-sanitize ")), events)

    def test_xvfb_runs_its_arguments_under_a_display_of_its_own_or_is_sourced(self):
        # Without a display of the caller's, run as a command: the benchmark
        # measures under the script's own server and its status comes back.
        xvfb = os.path.join(SCRIPTS, "xvfb.sh")
        environment = {name: value for name, value in os.environ.items() if name != "DISPLAY"}
        done = subprocess.run([xvfb, PROGRAM, "--tests", "static-text", "--seconds", "0.1", "--no-wait"],
                              cwd=self.dir, env=environment, capture_output=True, text=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stderr)
        # More than the one frame a test that could not open its window counts.
        counts = re.findall(r"^(?:SDL |SFML) displayed ([0-9]+) frames$", done.stdout, re.MULTILINE)
        self.assertEqual(len(counts), 2, done.stdout)
        self.assertTrue(all(int(count) > 1 for count in counts), done.stdout)
        done = subprocess.run([xvfb, "sh", "-c", 'echo "$DISPLAY"; exit 3'], cwd=self.dir, env=environment,
                              capture_output=True, text=True, timeout=240)
        self.assertEqual(done.returncode, 3, done.stderr)
        self.assertRegex(done.stdout, r"^:[0-9]+\n$")
        done = run([xvfb], self.dir)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
        # Sourced, it only defines the function, which then runs a command.
        done = subprocess.run(["bash", "-c", '. "$1" && run_under_xvfb sh -c \'echo "$DISPLAY"\'', "bash", xvfb],
                              cwd=self.dir, env=environment, capture_output=True, text=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stdout, r"^:[0-9]+\n$")

    def other_database(self):
        import sqlite3
        path = os.path.join(self.dir, "other.db")
        if not os.path.exists(path):
            connection = sqlite3.connect(path)
            connection.execute("CREATE TABLE notes (text TEXT)")
            connection.commit()
            connection.close()
        return path


def executable(path, body):
    with open(path, "w", encoding="utf-8") as file:
        file.write(f"#!/bin/sh\n{body}\n")
    os.chmod(path, 0o755)


def barrier(folder, then):
    """A stand-in's body that holds each caller until two have come (or 30 s
    have passed), then runs the command: two calls at once both get past
    everything before it before either goes on."""
    os.makedirs(folder, exist_ok=True)
    return (f'touch "{folder}/$$"; n=0\n'
            f'while [ "$(ls "{folder}" | wc -l)" -lt 2 ] && [ $n -lt 300 ]; do sleep 0.1; n=$((n + 1)); done\n'
            f'{then}')


def listing(folder):
    """Every path beneath the folder, hidden ones too."""
    return sorted(os.path.relpath(os.path.join(place, name), folder)
                  for place, folders, files in os.walk(folder) for name in folders + files)


class LibraryBuilder(unittest.TestCase):
    """scripts/library.sh on sdl12-compat 1.2.68, whose sources are small and
    build in seconds, in caches of the tests' own. The class's cache holds
    its release and the stack of it alone, built once."""

    STACK = ("--stack", "sdl12-compat=1.2.68")

    @classmethod
    def setUpClass(cls):
        # Folders another user can reach, for the refusals made as one.
        cls.dir = tempfile.mkdtemp(prefix="bench-library-")
        os.chmod(cls.dir, 0o755)
        cls.script = os.path.join(cls.dir, "library.sh")
        shutil.copy(os.path.join(SCRIPTS, "library.sh"), cls.script)
        cls.cache = cls.folder("cache")
        cls.libraries = os.path.join(cls.cache, "sdl-sfml-bench", "libraries")
        done = cls.library(*cls.STACK)
        assert done.returncode == 0, done.stderr
        cls.plain_stack = done.stdout.strip()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    @classmethod
    def folder(cls, *names):
        """A folder in the class's, each on its path open to other users."""
        path = cls.dir
        for name in names:
            path = os.path.join(path, name)
            os.makedirs(path, exist_ok=True)
            os.chmod(path, 0o755)
        return path

    @classmethod
    def library(cls, *arguments, cache=None, environment=(), stubs=None, other_user=False, **popen):
        """library.sh run on the cache (the class's by default); with stand-ins
        for some commands first in PATH; as a user the cache's modes apply to
        (root passes by every mode: another user is taken)."""
        env = dict(os.environ, XDG_CACHE_HOME=cache or cls.cache)
        if stubs:
            env["PATH"] = stubs + os.pathsep + env["PATH"]
        env.update(environment)
        env = {name: value for name, value in env.items() if value is not None}
        user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] if other_user and os.geteuid() == 0 else []
        command = [*user, cls.script, *arguments]
        if popen:
            return subprocess.Popen(command, env=env, cwd=cls.dir, text=True, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, **popen)
        return subprocess.run(command, env=env, cwd=cls.dir, capture_output=True, text=True, timeout=600)

    def patch(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        return path

    def marked(self, folder):
        """Whether the library in the folder was built with the MARK patch."""
        with open(os.path.join(folder, "libSDL-1.2.so.0"), "rb") as library:
            return b"patched by the library test" in library.read()

    # A patch of sdl12-compat 1.2.68 whose string lands in the library.
    MARK = """--- a/src/SDL12_compat.c
+++ b/src/SDL12_compat.c
@@ -22,4 +22,5 @@
 
 /* This file contains functions for backwards compatibility with SDL 1.2 */
 
+__attribute__((used)) static const char patched_mark[] = "patched by the library test";
 #include "SDL20_include_wrapper.h"
"""

    def test_bad_input_is_refused_in_one_line_and_leaves_nothing_half_made(self):
        noapply = self.patch("noapply.diff", "--- a/no/such/file.c\n+++ b/no/such/file.c\n@@ -1 +1 @@\n-a\n+b\n")
        with open(os.path.join(self.dir, "a-file"), "w", encoding="utf-8"):
            pass
        unwritable = self.folder("unwritable")
        os.chmod(unwritable, 0o555)
        unreadable = self.folder("unreadable")
        stack = os.path.dirname(self.folder("unreadable", "sdl-sfml-bench", "libraries", "stacks",
                                            "sdl12-compat-1.2.68", "sdl12-compat"))
        os.chmod(stack, 0)
        self.addCleanup(os.chmod, stack, 0o755)
        # Where each case runs: the cache, the settings, and as whom.
        places = {
            "cache": (self.cache, {}, False),
            "a file": (os.path.join(self.dir, "a-file"), {}, False),
            "relative": ("relative-cache", {}, False),
            "no home": (None, {"HOME": None, "XDG_CACHE_HOME": None}, False),
            "unwritable": (unwritable, {}, True),
            "unreadable": (unreadable, {}, True),
            "a comma": (os.path.join(self.dir, "a,cache"), {}, False),
        }
        cases = [
            (("nosuchlib",), "cache", 2, r"nosuchlib: not a library this script builds \(it builds: sdl12-compat "),
            # The list is the table's: the packages of every side, GLFW beneath raylib's.
            (("nosuchlib",), "cache", 2, r"nosuchlib: .* libsdl2-ttf libsfml allegro5 raylib glfw3\)$"),
            # Whole names only: parts of the names it builds are not names.
            (("sdl2",), "cache", 2, r"sdl2: not a library this script builds"),
            (("compat",), "cache", 2, r"compat: not a library this script builds"),
            (("sdl12-compat", "9.9.9"), "cache", 2, r"sdl12-compat 9\.9\.9: not served by the archive \(it serves 1\.2\."),
            (("--stack", "sdl12-compat"), "cache", 2, r"--stack: sdl12-compat is not NAME=VERSION$"),
            (("--stack", "sdl12-compat="), "cache", 2, r"--stack: sdl12-compat= is not NAME=VERSION$"),
            (("--stack", "sdl12-compat=1.2.68", "sdl12-compat=1.2.60"), "cache", 2,
             r"--stack: sdl12-compat is named twice$"),
            # A stack's libraries top first, and the SDL3 beneath the one that needs it.
            (("--stack", "libsdl2=2.26.5", "sdl12-compat=1.2.68"), "cache", 2,
             r"--stack: sdl12-compat cannot sit beneath libsdl2: name the libraries top first"),
            (("--stack", "sdl12-compat=1.2.68", "sdl2-compat=2.32.54"), "cache", 2,
             r"--stack: sdl2-compat builds over SDL3, which the stack's folder must hold: name libsdl3=VERSION too$"),
            (("--over", "libsdl3=3.2.10", "sdl12-compat"), "cache", 2,
             r"--over: sdl12-compat builds over no SDL3 \(sdl2-compat and libsdl3-ttf do\)$"),
            # Any package's base; refused for one that builds over nothing, or over another.
            (("--over", "glfw3=3.4", "libsfml"), "cache", 2, r"--over: libsfml builds over no GLFW \(raylib does\)$"),
            (("--over", "libsdl2=2.32.4", "raylib"), "cache", 2, r"--over: raylib builds over no SDL2 \(libsdl2-ttf does\)$"),
            (("--over", "raylib=6.0", "glfw3"), "cache", 2, r"--over: glfw3 builds over no raylib \(no package does\)$"),
            (("--over", "nosuchlib=1", "raylib"), "cache", 2, r"nosuchlib: not a library this script builds"),
            (("--over", "glfw3", "raylib"), "cache", 2, r"--over: NAME=VERSION expected$"),
            (("--stack", "raylib=6.0"), "cache", 2,
             r"--stack: raylib builds over GLFW, which the stack's folder must hold: name glfw3=VERSION too$"),
            (("--stack", "glfw3=3.4", "raylib=6.0"), "cache", 2, r"--stack: raylib cannot sit beneath glfw3: "),
            (("raylib", "9.9"), "cache", 2, r"raylib 9\.9: not served by the archive \(it serves 6\.0\)$"),
            (("--release",), "cache", 2, r"--release: no release given$"),
            (("--release", "bullseye"), "cache", 2,
             r"--release: bullseye is not a release after the machine's that this script reads \(trixie forky sid\)$"),
            # A whole release's name, not a part of the list's.
            (("--release", "trixie forky"), "cache", 2,
             r"--release: trixie forky is not a release after the machine's that this script reads \(trixie forky sid\)$"),
            (("--release", "trixie", "raylib"), "cache", 2, r"--release builds the release's libraries as it ships them: "),
            (("--over", "glfw3=3.4", "--release", "trixie"), "cache", 2, r"--release builds the release's libraries "),
            (("--program", os.path.join(self.dir, "no-program"), "--release", "trixie"), "cache", 2,
             r"--release: no program at \S+/no-program \(build it: "),
            (("--over", "libsdl3=3.2.10", "--stack", "sdl2-compat=2.32.54", "libsdl3=3.2.10"), "cache", 2,
             r"--over: a stack builds over the libsdl3 it names$"),
            # A version not served beneath the top of a stack, or beneath a build.
            (("--stack", "sdl12-compat=9.9.9"), "cache", 2, r"sdl12-compat 9\.9\.9: not served by the archive"),
            (("--over", "libsdl3=9.9.9", "sdl2-compat"), "cache", 2, r"libsdl3 9\.9\.9: not served by the archive"),
            # CMake's own first error, not its pointer into the work folder.
            (("--define", "-DCMAKE_C_COMPILER=/no/such/cc", "sdl12-compat", "1.2.68"), "cache", 2,
             r"sdl12-compat 1\.2\.68: the build failed: CMake Error .*/no/such/cc is not a full path"),
            (("--patch", self.patch("two\nlines.diff", "x\n"), "sdl12-compat", "1.2.68"), "cache", 2,
             r"--patch: a file whose path holds a newline cannot be named in the build's log$"),
            (("--define", "-DA=1\n-DB=2", "sdl12-compat", "1.2.68"), "cache", 2,
             r"--define: an argument holding a newline cannot be passed to the build$"),
            (("--patch", noapply, "sdl12-compat", "1.2.68"), "cache", 2,
             rf"sdl12-compat 1\.2\.68: {noapply} does not apply \(log: "),
            # A stack's definitions and patches are built, not passed by for the
            # plain stack the cache holds.
            (("--define", "-DCMAKE_C_COMPILER=/no/such/cc", *self.STACK), "cache", 2,
             r"sdl12-compat 1\.2\.68: the build failed: CMake Error "),
            (("--patch", noapply, *self.STACK), "cache", 2, rf"sdl12-compat 1\.2\.68: {noapply} does not apply \(log: "),
            (("sdl12-compat", "1.2.68"), "a file", 2, r"cannot make the cache folder \S+: \S+/a-file is not a folder$"),
            (("sdl12-compat", "1.2.68"), "relative", 2, r"XDG_CACHE_HOME=relative-cache is not an absolute path"),
            (("sdl12-compat", "1.2.68"), "a comma", 2,
             r"XDG_CACHE_HOME=\S+/a,cache holds a comma, which a --sides list cannot carry in a folder; give one without$"),
            (("sdl12-compat", "1.2.68"), "no home", 2, r"no folder for the cache: neither XDG_CACHE_HOME nor HOME is set$"),
            (("sdl12-compat", "1.2.68"), "unwritable", 2,
             r"cannot write the cache folder \S+/unwritable/sdl-sfml-bench/apt: \S+/unwritable is not writable by "),
            (self.STACK, "unreadable", 2, r"\S+/stacks/sdl12-compat-1\.2\.68: unreadable by .* mode 0\)$"),
        ]
        for arguments, where, status, says in cases:
            with self.subTest(arguments=arguments, where=where):
                cache, environment, other_user = places[where]
                watched = self.libraries if where == "cache" else self.dir
                before = listing(watched)
                done = self.library(*arguments, cache=cache, environment=environment, other_user=other_user)
                self.assertEqual(done.returncode, status, done.stderr)
                self.assertEqual(done.stdout, "")
                errors = [line for line in done.stderr.splitlines() if not line.startswith("library.sh: building ")]
                self.assertEqual(len(errors), 1, done.stderr)
                self.assertRegex(errors[0], "^library.sh: " + says)
                # Nothing half-made: no build, no work folder, nothing made
                # where the cache could not be; a failed build's log is named
                # and kept, with what CMake kept of its checks.
                self.assertEqual(listing(watched), before)
                log = re.search(r"\(log: (\S+)\)$", errors[0])
                if log:
                    with open(log.group(1), encoding="utf-8") as file:
                        text = file.read()
                    self.assertTrue(text, errors[0])
                if "CMake Error" in errors[0]:
                    self.assertNotIn("See also", errors[0])
                    self.assertRegex(text, r"\n==> build/CMakeFiles/CMake\w+\.(log|yaml) \(kept from the work folder\) <==\n.")

    def apt_copy(self, name, drop=""):
        """A cache holding a copy of the class's source indexes but those whose
        name holds DROP, read today."""
        cache = self.folder(name)
        apt = os.path.join(cache, "sdl-sfml-bench", "apt")
        shutil.rmtree(apt, ignore_errors=True)
        shutil.copytree(os.path.join(self.cache, "sdl-sfml-bench", "apt"), apt,
                        ignore=lambda place, names: [name for name in names if drop and drop in name])
        return cache

    def test_an_archive_out_of_reach_is_said_so_in_one_line(self):
        """apt through a proxy nothing listens on: an update that read no index
        is refused (every time, not marked as read), and so is one that lost
        a release's index; a fetch that could not connect is not a file the
        archive lacks."""
        unreachable = {"http_proxy": "http://127.0.0.1:9", "https_proxy": "http://127.0.0.1:9"}
        indexes = r"cannot read the archive's source indexes: Could not connect to 127\.0\.0\.1:9 .*\(see \S+/update\.log\)$"
        cases = [
            ("no index yet", self.folder("no-index"), ("sdl12-compat", "1.2.68"), indexes),
            ("trixie's index lost", self.apt_copy("no-trixie", drop="_dists_trixie_main_source_Sources"),
             ("sdl12-compat", "1.2.68"), indexes),
            ("fresh indexes", self.apt_copy("fresh"), ("--define", "-DUNREACHABLE=1", "sdl12-compat", "1.2.68"),
             r"sdl12-compat 1\.2\.68: cannot reach the archive: Could not connect to 127\.0\.0\.1:9 .*\(log: \S+\)$"),
        ]
        for name, cache, arguments, says in cases:
            with self.subTest(name):
                for attempt in ("first", "again"):
                    done = self.library(*arguments, cache=cache, environment=unreachable)
                    self.assertEqual(done.returncode, 2, f"{attempt}: {done.stderr}")
                    self.assertEqual(len(done.stderr.splitlines()), 1, f"{attempt}: {done.stderr}")
                    self.assertRegex(done.stderr, "^library.sh: " + says)
                self.assertEqual(os.path.exists(os.path.join(cache, "sdl-sfml-bench", "apt", "updated")),
                                 name == "fresh indexes")
                self.assertEqual([path for path in listing(os.path.join(cache, "sdl-sfml-bench"))
                                  if path.startswith("libraries/")], [])

    def test_a_damaged_or_half_made_build_is_said_so_and_built_again(self):
        """The class's build copied into a cache of its own, then a library
        removed with its links, one cut short, or all but its headers gone:
        said so in a line, built again in its place, whole."""
        build = os.path.join(self.libraries, "sdl12-compat-1.2.68")
        library = os.path.join("sdl12-compat", "libSDL-1.2.so.1.2.68")

        def remove_library(folder):
            for name in glob.glob(os.path.join(folder, "sdl12-compat", "libSDL-1.2.so*")):
                os.remove(name)

        def cut_short(folder):
            os.truncate(os.path.join(folder, library), 4096)

        def half_make(folder):
            for name in os.listdir(folder):
                if name != "include":
                    path = os.path.join(folder, name)
                    shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)

        cases = [
            ("a library removed", remove_library, r"damaged \(\./sdl12-compat/libSDL-1\.2\.so\.1\.2\.68 is gone\)"),
            ("a library cut short", cut_short, r"damaged \(\./sdl12-compat/libSDL-1\.2\.so\.1\.2\.68 has changed\)"),
            ("its headers alone", half_make, r"half made \(no sdl12-compat folder in it\)"),
        ]
        for name, damage, says in cases:
            with self.subTest(name):
                cache = self.apt_copy("damaged")
                libraries = os.path.join(cache, "sdl-sfml-bench", "libraries")
                shutil.rmtree(libraries, ignore_errors=True)
                folder = os.path.join(libraries, "sdl12-compat-1.2.68")
                shutil.copytree(build, folder, symlinks=True)
                damage(folder)
                done = self.library("sdl12-compat", "1.2.68", cache=cache)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stdout, os.path.join(folder, "sdl12-compat") + "\n")
                lines = [line for line in done.stderr.splitlines() if not line.startswith("library.sh: building ")]
                self.assertEqual(len(lines), 1, done.stderr)
                self.assertRegex(lines[0], f"^library.sh: {re.escape(folder)}: {says}: building it again$")
                self.assertEqual(listing(libraries), ["sdl12-compat-1.2.68"] + [
                    os.path.join("sdl12-compat-1.2.68", path) for path in listing(build)])
                with open(os.path.join(folder, library), "rb") as rebuilt, open(os.path.join(build, library), "rb") as made:
                    self.assertEqual(len(rebuilt.read()), len(made.read()))
                again = self.library("sdl12-compat", "1.2.68", cache=cache)
                self.assertEqual((again.returncode, again.stderr), (0, ""))

    def test_the_work_folders_of_calls_killed_are_cleared(self):
        """Work folders named after calls no longer running (killed with
        SIGKILL, they could not remove their own), and those of a call still
        running: the next build clears the first, never the others."""
        ended = subprocess.Popen(["true"])
        ended.wait()
        stacks = os.path.join(self.libraries, "stacks")
        stale = [os.path.join(self.libraries, f".sdl12-compat-1.2.68-0badc0de.pid{ended.pid}.AbCdEf"),
                 os.path.join(self.libraries, f".release.pid{ended.pid}.AbCdEf"),
                 os.path.join(stacks, f".stack.pid{ended.pid}.AbCdEf")]
        running = [os.path.join(self.libraries, f".sdl12-compat-1.2.68-0badc0de.pid{os.getpid()}.AbCdEf"),
                   os.path.join(stacks, f".stack.pid{os.getpid()}.AbCdEf")]
        for folder in stale + running:
            os.makedirs(os.path.join(folder, "sources"))
            self.addCleanup(shutil.rmtree, folder, True)
        done = self.library("--define", "-DSTALE=1", *self.STACK)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual([folder for folder in stale if os.path.exists(folder)], [])
        self.assertEqual([folder for folder in running if not os.path.exists(folder)], [])

    def test_another_users_cache_serves_the_builds_it_holds(self):
        """The class's indexes and build, copied into a cache this user cannot
        write: the build served as it is, nothing written; one it does not
        hold refused as the folder's."""
        cache = self.apt_copy("read-only")
        shutil.copytree(os.path.join(self.libraries, "sdl12-compat-1.2.68"),
                        os.path.join(cache, "sdl-sfml-bench", "libraries", "sdl12-compat-1.2.68"), symlinks=True)
        subprocess.run(["chmod", "-R", "a-w,a+rX", cache], check=True)
        self.addCleanup(subprocess.run, ["chmod", "-R", "u+w", cache])
        before = listing(cache)
        cases = [
            (("sdl12-compat", "1.2.68"), 0, os.path.join(cache, "sdl-sfml-bench", "libraries", "sdl12-compat-1.2.68",
                                                      "sdl12-compat") + "\n", ""),
            (("sdl12-compat", "1.2.60"), 2, "",
             rf"^library.sh: cannot write the cache folder {re.escape(cache)}/sdl-sfml-bench/apt: \S+ is not writable by \S+\n$"),
        ]
        for arguments, status, out, errors in cases:
            with self.subTest(arguments=arguments):
                done = self.library(*arguments, cache=cache, other_user=True)
                self.assertEqual((done.returncode, done.stdout), (status, out), done.stderr)
                if errors:
                    self.assertRegex(done.stderr, errors)
                else:
                    self.assertEqual(done.stderr, "")
                self.assertEqual(listing(cache), before)

    def test_a_stacks_patch_makes_a_stack_of_its_own(self):
        patched = self.library("--patch", self.patch("mark.diff", self.MARK), *self.STACK)
        self.assertEqual(patched.returncode, 0, patched.stderr)
        folder = patched.stdout.strip()
        self.assertNotEqual(folder, self.plain_stack)
        self.assertTrue(self.marked(folder), "the patch is not in the patched stack's library")
        plain = self.library(*self.STACK)
        self.assertEqual(plain.stdout.strip(), self.plain_stack, plain.stderr)
        self.assertFalse(self.marked(self.plain_stack), "the plain stack serves the patched library")

    # A patch of sdl12-compat 1.2.68 that does work on every frame flipped
    # that the release does not: 4 million trips of a loop in SDL_Flip.
    BUSY = """--- a/src/SDL12_compat.c
+++ b/src/SDL12_compat.c
@@ -7112,6 +7112,9 @@
 DECLSPEC12 int SDLCALL
 SDL_Flip(SDL12_Surface *surface12)
 {
+    volatile unsigned long busy = 0;
+    while (busy < 4000000)
+        busy = busy + 1;
     if (surface12 == VideoSurface12) {
         SDL_UpdateRect(surface12, 0, 0, 0, 0);  /* update the whole screen and present now. */
     }
"""

    @unittest.skipIf(os.environ.get("BENCH_SANITIZED") == "1", "a sanitised program does not run under Valgrind")
    def test_the_count_gate_fails_a_patch_that_adds_work_naming_where_and_passes_one_that_does_not(self):
        def gate(*arguments):
            env = dict(os.environ, XDG_CACHE_HOME=self.cache, SDL_SFML_BENCH=PROGRAM)
            return subprocess.run([os.path.join(SCRIPTS, "count-gate.sh"), *arguments], env=env, cwd=self.dir,
                                  capture_output=True, text=True, timeout=600)

        # {patched} is the patched build's name: the line names the build that moved, not the one it is against.
        cases = (
            (self.BUSY, 4, r"\nRegression gate: failed \(exit status 4\):\n  sprites, SDL 1\.2\.68 \({patched}\): "
                           r"[0-9.]+ million -> [0-9.]+ million instructions per frame, \+[0-9.]+% against SDL 1\.2\.68 "
                           r"\(sdl12-compat\), past the noise \(0\.5%\)\n$"),
            (self.MARK, 0, r"\nRegression gate: passed: nothing moved past the noise in the bad direction\n$"),
        )
        reports = {}
        for patch, status, says in cases:
            with self.subTest(status=status):
                counts = os.path.join(self.dir, f"gate-{status}.json")
                patch_file = self.patch(f"gate-{status}.diff", patch)
                done = gate("--patch", patch_file, "--frames", "1", "--tests",
                            "sprites", "--json", counts, "sdl", "sdl12-compat", "1.2.68")
                self.assertEqual(done.returncode, status, done.stdout + done.stderr)
                # The gate built it: library.sh gives its cached folder, whose path names it beside the release's.
                patched = self.library("--patch", patch_file, "sdl12-compat", "1.2.68").stdout.strip()
                self.assertRegex(done.stdout, says.replace("{patched}", re.escape(patched)))
                reports[status] = done.stdout
                with open(counts, encoding="utf-8") as file:
                    sides = [side["key"] for side in json.load(file)["settings"]["sides"]]
                self.assertEqual(len(sides), 2, sides)
        # The job's log names the function the work moved in.
        self.assertIn("        functions: SDL_Flip (libSDL-1.2) +", reports[4])
        for arguments, line in (
            (("sdl", "sdl12-compat", "1.2.68"), "no --patch or --define: the release would be counted against itself"),
            (("--patch", self.patch("gate.diff", self.MARK), "sdl"), "usage: count-gate.sh "),
            (("--frames",), "--frames: needs a value"),
        ):
            with self.subTest(arguments=arguments):
                done = gate(*arguments)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertEqual(len(done.stderr.splitlines()), 1, done.stderr)
                self.assertIn("count-gate.sh: " + line, done.stderr)

    def test_a_count_gate_refuses_a_side_the_program_does_not_take_before_any_build(self):
        """The program's refusal of the side, in the script's one line, with
        nothing built in an empty cache."""
        cache = self.folder("gate-no-side-cache")
        env = dict(os.environ, XDG_CACHE_HOME=cache, SDL_SFML_BENCH=PROGRAM)
        done = subprocess.run([os.path.join(SCRIPTS, "count-gate.sh"), "--patch", self.patch("no-side.diff", self.MARK),
                               "nosuchside", "sdl12-compat", "1.2.68"], env=env, cwd=self.dir, capture_output=True,
                              text=True, timeout=600)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertEqual(done.stdout, "")
        self.assertRegex(done.stderr, r"^count-gate\.sh: --sides: unknown side 'nosuchside' \(use sdl, [a-z0-9, ]+\)\n$")
        self.assertEqual(os.listdir(cache), [], "a library was built for a side the program refuses")

    def test_a_count_gate_signalled_passes_the_signal_on_and_waits_for_the_program(self):
        """SIGTERM to the script alone, as a cancelled job sends it, while the
        program counts under its virtual X server: the program is stopped
        too, and the script ends only after it has."""
        marks = self.folder("gate-signalled")
        program = os.path.join(self.folder("gate-signalled", "program"), "sdl-sfml-bench")
        executable(program, 'case " $* " in *" --count "*) ;; *) exit 0 ;; esac\n'
                            f'trap \'sleep 0.5; touch "{marks}/stopped"; exit 143\' TERM\n'
                            f'touch "{marks}/started"\n'
                            'sleep 60 & wait $!')
        env = dict(os.environ, XDG_CACHE_HOME=self.cache, SDL_SFML_BENCH=program)
        env.pop("DISPLAY", None)
        gate = subprocess.Popen([os.path.join(SCRIPTS, "count-gate.sh"), "--patch",
                                 self.patch("signalled.diff", self.MARK), "sdl", "sdl12-compat", "1.2.68"],
                                env=env, cwd=self.dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 300
        while not os.path.exists(os.path.join(marks, "started")) and gate.poll() is None:
            self.assertLess(time.monotonic(), deadline, "the program never started")
            time.sleep(0.05)
        gate.send_signal(signal.SIGTERM)
        _, stderr = gate.communicate(timeout=60)
        self.assertTrue(os.path.exists(os.path.join(marks, "stopped")), "the script ended before its program")
        self.assertEqual(gate.returncode, 143, stderr)

    def test_an_interrupted_build_says_so_and_leaves_nothing(self):
        """A build held once a step of CMake's is done, then stopped as Ctrl-C
        or a supervisor stops it, by a signal to its process group; started
        too as a background job of a script's is, SIGINT ignored, and as a
        release, whose builds are background jobs of its own."""
        stubs = self.folder("interrupting")
        mark = os.path.join(stubs, "held")
        for step in ("--install", "-S"):
            executable(os.path.join(self.folder("interrupting", step), "cmake"),
                       f'"{shutil.which("cmake")}" "$@" || exit\n'
                       f'if [ "$1" = {step} ]; then touch "{mark}"; exec sleep 60; fi')
        build = ("--define", "-DSDL12TESTS=OFF", "sdl12-compat", "1.2.68")
        release = ("--program", self.stub_program(["sdl"], "holds no libSDL-1.2.so.0"), "--release", "trixie")

        def ignoring_sigint():
            signal.signal(signal.SIGINT, signal.SIG_IGN)

        cases = [
            # Installed, and still nothing in the cache but the work folder:
            # the build was installed beside, not in place.
            ("SIGINT", build, "--install", signal.SIGINT, 130, None),
            ("SIGTERM", build, "--install", signal.SIGTERM, 143, None),
            ("SIGINT, ignored as it started", build, "--install", signal.SIGINT, 130, ignoring_sigint),
            ("SIGINT, a release's build configured", release, "-S", signal.SIGINT, 130, ignoring_sigint),
        ]
        for name, arguments, step, signal_number, status, started in cases:
            with self.subTest(name):
                before = listing(self.libraries)
                builder = self.library(*arguments, stubs=os.path.join(stubs, step), start_new_session=True,
                                       preexec_fn=started)
                try:
                    for _ in range(1200):
                        if os.path.exists(mark) or builder.poll() is not None:
                            break
                        time.sleep(0.1)
                    made = [path for path in set(listing(self.libraries)) - set(before) if not path.startswith(".")]
                    self.assertEqual(made, [], "a reader sees a build before it is whole")
                    os.killpg(builder.pid, signal_number)
                    _, errors = builder.communicate(timeout=60)
                finally:
                    if builder.poll() is None:
                        os.killpg(builder.pid, signal.SIGKILL)
                    builder.wait()
                    if os.path.exists(mark):
                        os.remove(mark)
                self.assertEqual(builder.returncode, status, errors)
                self.assertEqual(errors.splitlines()[-1], "library.sh: interrupted", errors)
                self.assertEqual(listing(self.libraries), before)

    def test_two_calls_at_once_share_a_new_cache(self):
        """Two stacks asked for at once in an empty cache: the source indexes
        read once, the library and the stack each built by both and held
        until both are ready to put theirs in place."""
        cache = self.folder("shared")
        stubs = self.folder("concurrent")
        updates = os.path.join(stubs, "updates")
        apt_get = shutil.which("apt-get")
        executable(os.path.join(stubs, "apt-get"),
                   f'case " $* " in *" update "*) echo start >>"{updates}"; "{apt_get}" "$@"; status=$?; '
                   f'echo end >>"{updates}"; exit $status ;; esac\nexec "{apt_get}" "$@"')
        executable(os.path.join(stubs, "cmake"), 'if [ "$1" = --install ]; then\n' +
                   barrier(os.path.join(stubs, "installing"), f'fi\nexec "{shutil.which("cmake")}" "$@"'))
        executable(os.path.join(stubs, "cp"), 'for last; do :; done\ncase $last in */stacks/.stack.*)\n' +
                   barrier(os.path.join(stubs, "copying"), f';; esac\nexec "{shutil.which("cp")}" "$@"'))
        calls = [self.library(*self.STACK, cache=cache, stubs=stubs, start_new_session=True) for _ in range(2)]
        results = [call.communicate(timeout=600) + (call.returncode,) for call in calls]
        for out, errors, status in results:
            self.assertEqual(status, 0, errors)
            self.assertEqual([line for line in errors.splitlines() if not line.startswith("library.sh: building ")],
                             [])
        # A log each, each holding its own call's fetch alone.
        logs = [re.search(r"; log in (\S+)$", errors).group(1) for _, errors, _ in results]
        self.assertNotEqual(logs[0], logs[1])
        for log in logs:
            with open(log, encoding="utf-8") as file:
                self.assertEqual(file.read().count("dpkg-source: info: extracting sdl12-compat"), 1, log)
        self.assertEqual(results[0][0], results[1][0])
        with open(updates, encoding="utf-8") as file:
            self.assertEqual(file.read().split(), ["start", "end"], "the indexes read more than once, or at once")
        # Each folder whole, as made once: none of the loser's copy inside.
        libraries = os.path.join(cache, "sdl-sfml-bench", "libraries")
        for folder, inside in (("sdl12-compat-1.2.68", ["bin", "files.sha256", "include", "sdl12-compat", "share"]),
                               ("stacks/sdl12-compat-1.2.68", ["sdl12-compat"])):
            self.assertEqual(sorted(os.listdir(os.path.join(libraries, folder))), inside, folder)
        self.assertEqual(sorted(os.listdir(libraries)), ["sdl12-compat-1.2.68", "stacks"])
        self.assertEqual(os.listdir(os.path.join(libraries, "stacks")), ["sdl12-compat-1.2.68"])
        # Another user reads a stack as a build.
        self.assertEqual(os.stat(os.path.join(libraries, "stacks/sdl12-compat-1.2.68")).st_mode,
                         os.stat(os.path.join(libraries, "sdl12-compat-1.2.68")).st_mode)
        # A day on the indexes are read again, not before, whatever the dates
        # apt left on them: two days old, as the archive dated them.
        lists = os.path.join(cache, "sdl-sfml-bench", "apt", "lists")
        two_days_ago = time.time() - 2 * 86400
        for name in os.listdir(lists):
            os.utime(os.path.join(lists, name), (two_days_ago, two_days_ago))
        done = self.library("sdl12-compat", "1.2.68", cache=cache, stubs=stubs)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(updates, encoding="utf-8") as file:
            self.assertEqual(file.read().split(), ["start", "end"], "the indexes read again within the day")

    def test_raylib_builds_over_its_glfw_and_allegro_from_its_own_table_line(self):
        """raylib over GLFW, each a shared library with its pkg-config file,
        raylib finding its GLFW where it was built over it; Allegro, whose
        sources need its scripts run first, its libraries in its folder."""
        raylib = self.library("--over", "glfw3=3.4", "raylib", "6.0")
        self.assertEqual(raylib.returncode, 0, raylib.stderr)
        raylib_folder = raylib.stdout.strip()
        glfw_folder = os.path.join(self.libraries, "glfw3-3.4", "glfw3")
        self.assertEqual(raylib_folder, os.path.join(self.libraries, "raylib-6.0-over-glfw3-3.4", "raylib"))
        loaded = subprocess.run(["ldd", os.path.join(raylib_folder, "libraylib.so.600")], capture_output=True,
                                text=True, env=dict(os.environ, LD_LIBRARY_PATH=""))
        # Through its run path, named from its own folder: "../..", unresolved.
        glfw = re.search(r"libglfw\.so\.3 => (\S+)", loaded.stdout)
        self.assertTrue(glfw, loaded.stdout)
        self.assertEqual(os.path.normpath(glfw.group(1)), os.path.join(glfw_folder, "libglfw.so.3"))
        found = subprocess.run(["pkg-config", "--modversion", "raylib", "glfw3"], capture_output=True, text=True,
                               env=dict(os.environ, PKG_CONFIG_PATH=f"{raylib_folder}/pkgconfig:{glfw_folder}/pkgconfig"))
        self.assertEqual(found.stdout.split(), ["6.0.0", "3.4.0"], found.stderr)
        # A stack of both reuses the two builds, and holds both.
        stack = self.library("--stack", "raylib=6.0", "glfw3=3.4")
        self.assertEqual(stack.returncode, 0, stack.stderr)
        self.assertNotIn("library.sh: building", stack.stderr)
        self.assertTrue({"libraylib.so.600", "libglfw.so.3"} <= set(os.listdir(stack.stdout.strip())))
        allegro = self.library("allegro5", "5.2.10.1")
        self.assertEqual(allegro.returncode, 0, allegro.stderr)
        allegro_folder = allegro.stdout.strip()
        self.assertEqual(allegro_folder, os.path.join(self.libraries, "allegro5-5.2.10.1", "allegro5"))
        for library in ("liballegro.so.5.2", "liballegro_image.so.5.2", "liballegro_font.so.5.2", "liballegro_ttf.so.5.2"):
            self.assertTrue(os.path.exists(os.path.join(allegro_folder, library)), library)
        found = subprocess.run(["pkg-config", "--variable=libdir", "allegro-5"], capture_output=True, text=True,
                               env=dict(os.environ, PKG_CONFIG_PATH=f"{allegro_folder}/pkgconfig"))
        self.assertEqual(os.path.realpath(found.stdout.strip()), allegro_folder, found.stderr)

    def stub_program(self, sides, says=None):
        """A program that lists its sides as the real one does, takes each
        side plain, and refuses every NAME@FOLDER saying why (takes it, where
        there is no why)."""
        path = os.path.join(self.folder("programs"), "-".join(sides) + ("-refusing" if says else "-taking"))
        taken = "exit 0" if says is None else 'echo "sdl-sfml-bench: --sides: $2: ' + says + ' (see --help)" >&2; exit 2'
        executable(path, 'case $2 in\n'
                         f'  {"|".join(sides)}) exit 0 ;;\n'
                         f'  *@*) {taken} ;;\n'
                         '  *) echo "sdl-sfml-bench: --sides: unknown side \'$2\' (use ' + ", ".join(sides) +
                         ') (see --help)" >&2; exit 2 ;;\n'
                         'esac')
        return path

    def test_a_release_prints_the_sides_list_the_program_takes(self):
        """Debian 13's libraries of every side the program has, in the user's
        cache (set-up's builds, and this test's once), as a --sides list the
        program takes; a program that takes no folder gets its sides alone,
        and each folder left out is named with the program's reason."""
        cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
        done = self.library("--program", PROGRAM, "--release", "trixie", cache=cache)
        self.assertEqual(done.returncode, 0, done.stderr)
        listed = done.stdout.strip()
        self.assertEqual(done.stdout, listed + "\n")
        entries = listed.split(",")
        refused = subprocess.run([PROGRAM, "--sides", "nosuchside", "--env"], capture_output=True, text=True)
        sides = re.search(r"\(use ([a-z0-9, ]+)\)", refused.stderr).group(1).split(", ")
        for side in sides:
            with self.subTest(side=side):
                self.assertTrue(side in entries or f"{side}: this program was built without" in done.stderr, done.stderr)
        builds = [entry for entry in entries if "@" in entry]
        self.assertTrue(builds, listed)
        for entry in builds:
            side, folder = entry.split("@", 1)
            self.assertIn(side, sides)
            self.assertTrue(folder.startswith(os.path.join(cache, "sdl-sfml-bench", "libraries") + "/"), entry)
        self.assertIn("/stacks/sdl12-compat-1.2.68+libsdl2-2.32.4/sdl12-compat", listed)
        taken = subprocess.run([PROGRAM, "--sides", listed, "--env"], capture_output=True, text=True)
        self.assertEqual(taken.returncode, 0, taken.stderr)
        # A program that takes none of the builds gets no list of its plain
        # sides: the one line says why each build was refused.
        stub = self.stub_program(["sdl", "sfml"], "holds no libSDL-1.2.so.0")
        done = self.library("--program", stub, "--release", "trixie", cache=cache)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertEqual(done.stdout, "")
        refused = [line for line in done.stderr.splitlines() if not line.endswith(": passed over")]
        self.assertEqual(len(refused), 1, done.stderr)
        self.assertRegex(refused[0], r"^library.sh: --release: the program takes none of trixie's builds: "
                                      r"sdl@\S+/stacks/sdl12-compat-1\.2\.68\+libsdl2-2\.32\.4/sdl12-compat "
                                      r"\(holds no libSDL-1\.2\.so\.0\); sfml@\S+/libsfml-2\.6\.2/libsfml \(holds no ")

    def test_a_release_passes_over_what_the_archive_lists_but_cannot_serve(self):
        """SFML's sources, listed but not fetched (as sid's 3.1.0 is): said in
        one line, and the release goes on without its folder, here to none."""
        stubs = self.folder("unserved")
        executable(os.path.join(stubs, "apt-get"),
                   'case " $* " in *" source "*" libsfml="*) echo "E: Failed to fetch libsfml.dsc  404  Not Found"; '
                   f'exit 100 ;; esac\nexec "{shutil.which("apt-get")}" "$@"')
        before = listing(self.libraries)
        stub = self.stub_program(["sfml"], "holds no libsfml-graphics.so.2.5")
        done = self.library("--program", stub, "--release", "trixie", stubs=stubs)
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertEqual(done.stdout, "")
        self.assertEqual(done.stderr.splitlines(), ["library.sh: trixie: the archive lists libsfml=2.6.2 but cannot serve "
                                                    "it: libsfml's folder for sfml is passed over",
                                                    "library.sh: --release: the program takes none of trixie's builds"])
        self.assertEqual(listing(self.libraries), before)


    def test_a_fetch_that_fails_names_the_file_and_not_the_mirror(self):
        """apt's failure quotes the mirror's address and IP; the line the
        script writes names the file only."""
        stubs = self.folder("unfetched")
        executable(os.path.join(stubs, "apt-get"),
                   'case " $* " in *" source "*" libsfml="*) echo "E: Failed to fetch '
                   'http://mirror.invalid/debian/pool/main/libs/libsfml/libsfml_2.6.2+dfsg-1.dsc  404  Not Found '
                   f'[IP: 192.0.2.1 80]"; exit 100 ;; esac\nexec "{shutil.which("apt-get")}" "$@"')
        done = self.library("libsfml", "2.6.2", stubs=stubs, cache=self.folder("unfetched-cache"))
        self.assertEqual(done.returncode, 2, done.stderr)
        self.assertIn("Failed to fetch libsfml_2.6.2+dfsg-1.dsc  404  Not Found", done.stderr)
        self.assertNotIn("mirror.invalid", done.stderr)
        self.assertNotIn("192.0.2.1", done.stderr)

    # What the stand-in archive of fake_archive serves: each package's Debian
    # version in each release. SDL2 and SDL3 have newer ones after trixie,
    # so that a build over trixie's is not a build over the newest; forky
    # ships no sdl12-compat, sid no sdl2-compat, and only the machine's
    # release ships classic SDL 1.2.
    FAKE_INDEX = {
        "sdl12-compat": {"trixie": "1.2.68-3", "sid": "1.2.70-1"},
        "libsdl2": {"trixie": "2.32.4+dfsg-1", "forky": "2.32.8+dfsg-1", "sid": "2.32.8+dfsg-1"},
        "libsdl2-ttf": {"trixie": "2.24.0+dfsg-2", "forky": "2.24.0+dfsg-2", "sid": "2.24.0+dfsg-2"},
        "sdl2-compat": {"trixie": "2.32.54-1"},
        "libsdl3": {"trixie": "3.2.10+ds-1", "sid": "3.2.20+ds-1"},
        "libsdl3-ttf": {"trixie": "3.2.2+ds-1"},
        "libsdl1.2": {"bookworm": "1.2.15+dfsg2-8"},
        "libsfml": {"trixie": "2.6.2+dfsg-1"},
        "allegro5": {"trixie": "2:5.2.10.1+dfsg-1"},
        "raylib": {"trixie": "6.0-1"},
        "glfw3": {"trixie": "3.4-3"},
    }
    # The package each of those builds over, for the sources that find it.
    FAKE_BASES = {"libsdl2-ttf": "libsdl2", "sdl2-compat": "libsdl3", "libsdl3-ttf": "libsdl3", "raylib": "glfw3"}
    # Those built as shared libraries, one linked against the other.
    FAKE_LINKED = ("glfw3", "raylib")

    @staticmethod
    def fake_sources(name, fails):
        """A CMake project standing in for the package's sources, built in a
        second: it installs a header and a pkg-config file for what builds
        over it, and one over another writes where CMake's search and
        pkg-config found that one's, "BASE HEADERS PREFIX", into its
        libraries' folder (lib*.so.* files, so that a stack copies it)."""
        lines = ["cmake_minimum_required(VERSION 3.13)", f"project({name} NONE)"]
        if fails == "cmake":
            lines.append('message(FATAL_ERROR "the stand-in sources do not build")')
        if name == "allegro5":
            lines.append('if(NOT EXISTS "${CMAKE_SOURCE_DIR}/regenerated")\n'
                         '  message(FATAL_ERROR "misc/regenerate.sh was not run")\nendif()')
        lines += [f'file(WRITE "${{CMAKE_BINARY_DIR}}/fake-{name}.pc" '
                  f'"prefix=${{CMAKE_INSTALL_PREFIX}}\\nlibdir=${{CMAKE_INSTALL_PREFIX}}/${{CMAKE_INSTALL_LIBDIR}}\\nName: fake-{name}\\nDescription: stand-in\\nVersion: 1\\n")',
                  f'install(FILES "${{CMAKE_BINARY_DIR}}/fake-{name}.pc" DESTINATION "${{CMAKE_INSTALL_LIBDIR}}/pkgconfig")',
                  f'install(FILES fake.h DESTINATION include/{name})',
                  f'install(FILES fake.h DESTINATION "${{CMAKE_INSTALL_LIBDIR}}" RENAME lib{name}.so.0)']
        base = LibraryBuilder.FAKE_BASES.get(name)
        if name in LibraryBuilder.FAKE_LINKED:
            # A shared library of its own, raylib's linked against GLFW's
            # as the real one is, for the run path it is given.
            lines += ["enable_language(C)", f"add_library({name}-elf SHARED fake.c)",
                      f'install(TARGETS {name}-elf LIBRARY DESTINATION "${{CMAKE_INSTALL_LIBDIR}}")']
            if base:
                lines += [f"find_library(base_elf {base}-elf PATH_SUFFIXES {base} REQUIRED)",
                          f'target_link_libraries({name}-elf "${{base_elf}}")']
        if base:
            lines += [f"find_path(base_headers {base}/fake.h)", "find_package(PkgConfig REQUIRED)",
                      f"pkg_get_variable(base_prefix fake-{base} prefix)",
                      f'file(WRITE "${{CMAKE_BINARY_DIR}}/built-over" "{base} ${{base_headers}} ${{base_prefix}}\\n")',
                      f'install(FILES "${{CMAKE_BINARY_DIR}}/built-over" DESTINATION "${{CMAKE_INSTALL_LIBDIR}}" '
                      f'RENAME lib{name}.so.built-over)']
        return "\n".join(lines) + "\n"

    def fake_archive(self, name, failing=None, installed=True):
        """Stand-ins for apt and dpkg-source serving FAKE_INDEX's packages as
        fake_sources, in a cache of the test's own named NAME: the archive's
        index read from the fixture, never the network; the packages of
        failing, {NAME: "cmake" or "setup"}, fail to build there. apt-get
        install says what it was asked for in the stand-ins' "installs" and
        fails; where the machine has nothing installed, every build
        dependency is asked for. Gives the stand-ins' folder and the cache."""
        failing = failing or {}
        stubs = self.folder(name, "stubs")
        for package, releases in self.FAKE_INDEX.items():
            with open(os.path.join(stubs, "madison-" + package), "w", encoding="utf-8") as file:
                file.writelines(f" {package} | {version} | stand-in {suite}/main Sources\n"
                                for suite, version in releases.items())
            with open(os.path.join(stubs, "showsrc-" + package), "w", encoding="utf-8") as file:
                file.writelines(f"Package: {package}\nVersion: {version}\n\n" for version in releases.values())
            sources = self.folder(name, "stubs", "sources", package)
            with open(os.path.join(sources, "CMakeLists.txt"), "w", encoding="utf-8") as file:
                file.write(self.fake_sources(package, failing.get(package)))
            with open(os.path.join(sources, "fake.h"), "w", encoding="utf-8") as file:
                file.write(f"/* {package} */\n")
            if package in self.FAKE_LINKED:
                with open(os.path.join(sources, "fake.c"), "w", encoding="utf-8") as file:
                    # Calling its base's, so that the linker keeps it needed.
                    base = self.FAKE_BASES.get(package)
                    file.write(f"int fake_{base}(void);\nint fake_{package}(void) {{ return fake_{base}(); }}\n" if base
                               else f"int fake_{package}(void) {{ return 0; }}\n")
            if package == "allegro5":
                # As Allegro's own: it makes files the build needs, and may
                # fail once it has made them.
                os.makedirs(os.path.join(sources, "misc"))
                executable(os.path.join(sources, "misc", "regenerate.sh"),
                           "touch regenerated" + ("\necho 'regenerate.sh: error: stand-in'; exit 1"
                                                  if failing.get(package) == "setup" else ""))
        executable(os.path.join(stubs, "apt-get"),
                   'for last; do :; done\ncase " $* " in\n'
                   # An index for each release of the source list, where apt keeps them.
                   '  *" update "*) for option; do case $option in Dir::State::Lists=*) lists=${option#*=} ;;\n'
                   '      Dir::Etc::SourceList=*) list=${option#*=} ;; esac; done\n'
                   '    for suite in $(awk \'{ print $4 }\' "$list"); do touch "$lists/stand-in_dists_${suite}_main_source_Sources"; done\n'
                   '    exit 0 ;;\n'
                   f'  *" install "*) echo "$@" >>"{stubs}/installs"; exit 100 ;;\n'
                   '  *" source "*) touch "$last.dsc" ;;\n'
                   '  *) exit 100 ;;\nesac')
        executable(os.path.join(stubs, "apt-cache"),
                   'for last; do :; done\ncase " $* " in\n'
                   f'  *" madison "*) cat "{stubs}/madison-$last" 2>/dev/null ;;\n'
                   f'  *" showsrc "*) cat "{stubs}/showsrc-$last" 2>/dev/null ;;\n'
                   '  *) exit 100 ;;\nesac\nexit 0')
        executable(os.path.join(stubs, "dpkg-source"),
                   'dsc=${3#./}\n'
                   f'cp -r "{stubs}/sources/${{dsc%%=*}}" "$4"')
        executable(os.path.join(stubs, "sudo"), 'exec "$@"')
        if not installed:
            executable(os.path.join(stubs, "dpkg-query"), "exit 1")
        return stubs, self.folder(name, "cache")

    def test_the_help_lists_the_table_packages_sides_and_bases(self):
        done = self.library("--help")
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        heading = lines.index("package        side     builds over")
        self.assertEqual([line.split() for line in lines[heading + 1:]], [
            ["sdl12-compat", "sdl", "-"], ["libsdl2", "sdl2", "-"], ["sdl2-compat", "sdl2", "libsdl3"],
            ["libsdl3", "sdl3", "-"], ["libsdl3-ttf", "sdl3", "libsdl3"], ["libsdl1.2", "sdl", "-"],
            ["libsdl2-ttf", "sdl2", "libsdl2"], ["libsfml", "sfml", "-"], ["allegro5", "allegro", "-"],
            ["raylib", "raylib", "glfw3"], ["glfw3", "-", "-"]])

    def test_the_source_list_reads_the_machines_release_and_the_newer_ones(self):
        """The machine's own release serves its versions (SDL2 2.26.5 is
        Debian 12's); the newer ones theirs."""
        with open("/etc/os-release", encoding="utf-8") as file:
            codename = re.search(r"^VERSION_CODENAME=(\S+)$", file.read(), re.M).group(1)
        with open(os.path.join(self.cache, "sdl-sfml-bench", "apt", "sources.list"), encoding="utf-8") as file:
            lines = file.read().splitlines()
        self.assertEqual(sorted(line.split()[-2] for line in lines), sorted([codename, "trixie", "forky", "sid"]))
        for line in lines:
            self.assertRegex(line, r"^deb-src \[signed-by=/usr/share/keyrings/debian-archive-keyring\.gpg\] \S+ \S+ main$")

    def assert_built_over_the_folders_base(self, libraries, folder):
        """Each library of the folder that builds over another found, as it
        was built, that one's headers and pkg-config file in the cache's
        build of it of the version the folder's name gives."""
        named = os.path.basename(os.path.dirname(folder))
        for name in os.listdir(folder):
            if not name.endswith(".so.built-over"):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as file:
                found = file.read().split()
            base = found[0]
            version = re.search(rf"(?:^|[-+]){re.escape(base)}-([0-9.]+)(?:\+|$)", named)
            self.assertTrue(version, f"{folder}: {name} built over {base}, which its name does not give")
            build = os.path.join(libraries, f"{base}-{version.group(1)}")
            # pkg-config names the prefix from the .pc file's folder, "..", unresolved.
            found[2] = os.path.normpath(found[2])
            self.assertEqual(found, [base, os.path.join(build, "include"), build], f"{folder}: {name}")

    def test_a_build_over_another_finds_the_one_named_in_the_cache(self):
        """Found by CMake's search and by pkg-config, the build of the version
        asked for: not the newest, not the machine's own."""
        stubs, cache = self.fake_archive("over")
        libraries = os.path.join(cache, "sdl-sfml-bench", "libraries")
        cases = [
            (("--over", "libsdl2=2.32.4", "libsdl2-ttf", "2.24.0"), "libsdl2-ttf-2.24.0-over-libsdl2-2.32.4/libsdl2-ttf"),
            (("--stack", "libsdl2-ttf=2.24.0", "libsdl2=2.32.4"), "stacks/libsdl2-ttf-2.24.0+libsdl2-2.32.4/libsdl2-ttf"),
            (("--stack", "libsdl3-ttf=3.2.2", "libsdl3=3.2.10"), "stacks/libsdl3-ttf-3.2.2+libsdl3-3.2.10/libsdl3-ttf"),
            (("raylib", "6.0"), "raylib-6.0-over-glfw3-3.4/raylib"),
        ]
        for arguments, folder in cases:
            with self.subTest(arguments=arguments):
                done = self.library(*arguments, cache=cache, stubs=stubs)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stdout, os.path.join(libraries, folder) + "\n")
                self.assertTrue([name for name in os.listdir(done.stdout.strip()) if name.endswith(".built-over")])
                self.assert_built_over_the_folders_base(libraries, done.stdout.strip())

    def test_a_cache_moved_elsewhere_serves_its_own_libraries(self):
        """Each build's pkg-config files and raylib's run path name the cache
        they are in, found from where they lie: once the cache is moved, its
        own, not the folder it was built in, which is then gone."""
        stubs, cache = self.fake_archive("moved")
        done = self.library("raylib", "6.0", cache=cache, stubs=stubs)
        self.assertEqual(done.returncode, 0, done.stderr)
        moved = os.path.join(self.folder("moved"), "elsewhere")
        os.rename(cache, moved)
        libraries = os.path.join(moved, "sdl-sfml-bench", "libraries")
        builds = {"glfw3": os.path.join(libraries, "glfw3-3.4"), "raylib": os.path.join(libraries, "raylib-6.0-over-glfw3-3.4")}
        for name, build in builds.items():
            for variable, value in [("prefix", build), ("libdir", os.path.join(build, name))]:
                with self.subTest(name=name, variable=variable):
                    found = subprocess.run(["pkg-config", f"--variable={variable}", f"fake-{name}"], capture_output=True,
                                           text=True, env=dict(os.environ, PKG_CONFIG_PATH=os.path.join(build, name, "pkgconfig")))
                    self.assertEqual(found.returncode, 0, found.stderr)
                    self.assertEqual(os.path.normpath(found.stdout.strip()), value)
        raylib = os.path.join(builds["raylib"], "raylib", "libraylib-elf.so")
        dynamic = subprocess.run(["readelf", "-d", raylib], capture_output=True, text=True, check=True).stdout
        self.assertIn("Library runpath: [$ORIGIN/../../glfw3-3.4/glfw3]", dynamic)
        linked = subprocess.run(["ldd", raylib], capture_output=True, text=True, check=True).stdout
        found = re.search(r"libglfw3-elf\.so => (\S+)", linked)
        self.assertTrue(found, linked)
        self.assertEqual(os.path.normpath(found.group(1)), os.path.join(builds["glfw3"], "glfw3", "libglfw3-elf.so"))

    def test_a_release_holds_each_sides_libraries_as_the_index_ships_them(self):
        """Each side's folders as the stand-in archive's release ships their
        libraries, a folder for each way the side's library comes, its TTF
        library with it, each named after its top library and listed once;
        a package the release lacks from the first release after it that
        ships it, said so; each library built over the version beneath it
        in its folder, and nothing else built."""
        cases = [
            ("trixie", ["sdl", "sfml", "sdl2", "sdl3", "allegro", "raylib"],
             ["sdl", "sdl@stacks/sdl12-compat-1.2.68+libsdl2-2.32.4/sdl12-compat",
              "sfml", "sfml@libsfml-2.6.2/libsfml",
              "sdl2", "sdl2@stacks/libsdl2-ttf-2.24.0+libsdl2-2.32.4/libsdl2-ttf",
              "sdl2@stacks/sdl2-compat-2.32.54+libsdl3-3.2.10/sdl2-compat",
              "sdl3", "sdl3@stacks/libsdl3-ttf-3.2.2+libsdl3-3.2.10/libsdl3-ttf",
              "allegro", "allegro@allegro5-5.2.10.1/allegro5",
              "raylib", "raylib@stacks/raylib-6.0+glfw3-3.4/raylib"],
             ["libsdl1.2: neither trixie nor a release after it ships it: passed over"],
             ["allegro5-5.2.10.1", "glfw3-3.4", "libsdl2-2.32.4", "libsdl2-ttf-2.24.0-over-libsdl2-2.32.4",
              "libsdl3-3.2.10", "libsdl3-ttf-3.2.2-over-libsdl3-3.2.10", "libsfml-2.6.2",
              "raylib-6.0-over-glfw3-3.4", "sdl12-compat-1.2.68", "sdl2-compat-2.32.54-over-libsdl3-3.2.10"]),
            ("forky", ["sdl"],
             ["sdl", "sdl@stacks/sdl12-compat-1.2.70+libsdl2-2.32.8/sdl12-compat"],
             ["forky ships no sdl12-compat: the one after it, sid, ships 1.2.70",
              "libsdl1.2: neither forky nor a release after it ships it: passed over"],
             ["libsdl2-2.32.8", "sdl12-compat-1.2.70"]),
            # Nothing after sid: its search starts and ends there.
            ("sid", ["sdl2"],
             ["sdl2", "sdl2@stacks/libsdl2-ttf-2.24.0+libsdl2-2.32.8/libsdl2-ttf"],
             ["sdl2-compat: neither sid nor a release after it ships it: passed over"],
             ["libsdl2-2.32.8", "libsdl2-ttf-2.24.0-over-libsdl2-2.32.8"]),
        ]
        for release, sides, listed, notes, builds in cases:
            with self.subTest(release=release, sides=sides):
                stubs, cache = self.fake_archive("release-" + release)
                libraries = os.path.join(cache, "sdl-sfml-bench", "libraries")
                done = self.library("--program", self.stub_program(sides), "--release", release, cache=cache,
                                    stubs=stubs)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stdout.strip().split(","),
                                 [entry.replace("@", f"@{libraries}/") for entry in listed])
                self.assertEqual([line for line in done.stderr.splitlines() if not line.startswith("library.sh: building ")],
                                 ["library.sh: " + note for note in notes])
                self.assertEqual(sorted(os.listdir(libraries)), builds + ["stacks"])
                for entry in [entry for entry in listed if "@" in entry]:
                    folder = os.path.join(libraries, entry.split("@")[1])
                    held = sorted(re.sub(r"-[0-9.]+(-over-.*)?$", "", member)
                                  for member in os.path.basename(os.path.dirname(folder)).split("+"))
                    self.assertEqual(sorted(name[3:-5] for name in os.listdir(folder) if name.endswith(".so.0")), held,
                                     entry)
                    self.assert_built_over_the_folders_base(libraries, folder)

    def test_a_failing_build_ends_the_call_in_its_line(self):
        """A setup command or a build that fails, alone or among a release's:
        one line, status 2, nothing of it in the cache."""
        cases = [
            ({"allegro5": "setup"}, ("allegro5", "5.2.10.1"),
             r"allegro5 5\.2\.10\.1: the build failed: regenerate\.sh: error: stand-in \(log: "),
            ({"libsfml": "cmake"}, ("--program", self.stub_program(["sfml"]), "--release", "trixie"),
             r"libsfml 2\.6\.2: the build failed: CMake Error .* the stand-in sources do not build \(log: "),
        ]
        for failing, arguments, says in cases:
            with self.subTest(arguments=arguments):
                stubs, cache = self.fake_archive("failing-" + "-".join(failing), failing)
                done = self.library(*arguments, cache=cache, stubs=stubs)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertEqual(done.stdout, "")
                errors = [line for line in done.stderr.splitlines() if not line.startswith("library.sh: building ")]
                self.assertEqual(len(errors), 1, done.stderr)
                self.assertRegex(errors[0], "^library.sh: " + says)
                self.assertEqual(os.listdir(os.path.join(cache, "sdl-sfml-bench", "libraries")), [])

    def test_a_build_asks_apt_for_what_its_table_line_needs(self):
        """On a machine that has none of them: every build's tools and the
        package's own needs, asked for in one install."""
        cases = [
            ("libsdl1.2", "1.2.15", ["nasm"]),
            ("sdl12-compat", "1.2.68", ["libsdl2-dev"]),
            ("libsfml", "2.6.2", ["libstb-dev", "libvulkan-dev", "libudev-dev"]),
            ("allegro5", "5.2.10.1", ["python3", "indent", "libpng-dev", "libjpeg-dev", "libwebp-dev", "libfreetype-dev",
                                      "libglu1-mesa-dev", "libxxf86vm-dev", "libxinerama-dev", "libxpm-dev"]),
            ("glfw3", "3.4", ["libxinerama-dev"]),
        ]
        for name, version, needs in cases:
            with self.subTest(name=name):
                stubs, cache = self.fake_archive("needs-" + name, installed=False)
                done = self.library(name, version, cache=cache, stubs=stubs)
                self.assertEqual(done.returncode, 2, done.stderr)
                with open(os.path.join(stubs, "installs"), encoding="utf-8") as file:
                    installs = file.read().splitlines()
                self.assertEqual(len(installs), 1, installs)
                asked = installs[0].split()
                self.assertEqual(asked[:3], ["install", "-y", "-qq"])
                for package in ["cmake", "g++", "pkg-config", "libx11-dev", *needs]:
                    self.assertIn(package, asked[3:])
                self.assertEqual(done.stderr.splitlines(),
                                 [f"library.sh: installing what {name} needs to build: {' '.join(asked[3:])}",
                                  f"library.sh: {name}: cannot install {' '.join(asked[3:])}"])


if __name__ == "__main__":
    unittest.main()
