"""Tests of scripts/plot.py, compare.py, agreement.py and history.py on results files that the
benchmark program writes in short runs. Run by CTest, which sets
BENCH_PROGRAM, BENCH_INPUT_DIR and BENCH_SCRIPTS."""

import json
import math
import os
import shutil
import subprocess
import tempfile
import unittest

import matplotlib.image
import numpy

PROGRAM = os.environ["BENCH_PROGRAM"]
INPUT_DIR = os.environ["BENCH_INPUT_DIR"]
SCRIPTS = os.environ["BENCH_SCRIPTS"]
SDL_COLOUR = (0x2F, 0x6D, 0xB5)
SFML_COLOUR = (0xE0, 0x7B, 0x00)
SDL2_COLOUR = (0x3A, 0x9A, 0x4A)


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=240)


def pixels_near(image, colour, tolerance=8):
    rgb = (image[:, :, :3] * 255).round()
    return int((numpy.abs(rgb - numpy.array(colour)).max(axis=2) <= tolerance).sum())


class Scripts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="bench-scripts-")
        for name in ["image%d.bmp" % k for k in range(1, 6)] + ["cheeseburger.ttf"]:
            shutil.copy(os.path.join(INPUT_DIR, name), cls.dir)

        def measure(name, *arguments):
            done = run([PROGRAM, "--no-wait", "--json", name, *arguments], cls.dir)
            assert done.returncode == 0, done.stderr
            return os.path.join(cls.dir, name)

        cls.runs = measure("runs.json", "--runs", "2", "--seconds", "0.3", "--tests", "sprites,static-text")
        cls.single = measure("single.json", "--seconds", "0.3", "--tests", "dynamic-text")
        cls.three = measure("three.json", "--sides", "sdl,sfml,sdl2", "--runs", "2", "--seconds", "0.2", "--tests",
                            "static-text")
        cls.sweep = measure("sweep.json", "--sweep", "--seconds", "0.2", "--tests", "sprites")
        # The same test with 16 times the sprites: clearly slower on both sides.
        cls.few = measure("few.json", "--runs", "4", "--seconds", "0.2", "--tests", "sprites", "--sprites", "250")
        cls.many = measure("many.json", "--runs", "4", "--seconds", "0.2", "--tests", "sprites", "--sprites", "4000")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def script(self, name, *arguments):
        return run([os.path.join(SCRIPTS, name), *arguments], self.dir)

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
        done = self.script("compare.py", self.few, self.many)
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = [line.split() for line in done.stdout.splitlines()]
        verdicts = {(row[0], row[1]): row for row in rows if len(row) > 2 and row[1] in ("SDL", "SFML")}
        for side in ("SDL", "SFML"):
            row = verdicts[("sprites", side)]
            self.assertEqual(row[-1], "slower", done.stdout)
            self.assertLess(float(row[-2]), 0.05)
        self.assertIn("settings differ in sprites", done.stderr)
        self.assertIn("SFML/SDL", done.stdout)

    def test_compare_gives_the_two_sided_exact_p_value_either_way(self):
        # Four runs against four, every one of the second file above every one
        # of the first: the exact two-sided p-value is 2 / C(8, 4) = 0.029
        # (one-sided it would be half that), whichever file is faster.
        with open(self.few, encoding="utf-8") as file:
            document = json.load(file)

        def with_frames(name, frames):
            for run, count in zip(document["tests"][0]["runs"], frames):
                for side in ("sdl", "sfml"):
                    run[side]["frames"] = count
                    run[side]["frame_times_ms"] = [1000.0 / count] * count
                    run[side]["seconds"] = 1.0
            path = os.path.join(self.dir, name)
            with open(path, "w", encoding="utf-8") as file:
                json.dump(document, file)
            return path

        slow = with_frames("slow.json", [10, 11, 12, 13])
        fast = with_frames("fast.json", [20, 21, 22, 23])
        for baseline, contender, verdict in ((slow, fast, "faster"), (fast, slow, "slower")):
            with self.subTest(verdict=verdict):
                done = self.script("compare.py", baseline, contender)
                self.assertEqual(done.returncode, 0, done.stderr)
                rows = [line.split() for line in done.stdout.splitlines()]
                for side in ("SDL", "SFML"):
                    row = next(row for row in rows if row[:2] == ["sprites", side])
                    self.assertEqual(row[-1], verdict, done.stdout)
                    self.assertEqual(row[-2], "0.029", done.stdout)

    def test_compare_finds_no_change_between_a_file_and_itself(self):
        for markdown in ((), ("--markdown",)):
            done = self.script("compare.py", self.runs, self.runs, *markdown)
            self.assertEqual(done.returncode, 0, done.stderr)
            body = [line for line in done.stdout.splitlines() if " SDL " in line or " SFML " in line]
            self.assertEqual(len(body), 4)
            for line in body:
                self.assertIn("no clear change", line)
                self.assertIn("+0.0%", line)
            self.assertIn("can reach p < 0.05", done.stderr)
            self.assertNotIn("environments differ", done.stderr)
        self.assertTrue(done.stdout.startswith("| test | side |"))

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
        for case in (("plot.py", self.runs, "-o", "x.png"), ("compare.py", self.runs, self.runs)):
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
        self.assertIn("Q summed over the rows: 24.0 on 2 degrees of freedom", done.stdout)
        self.assertIn("the intervals promise more than separate measurements hold", done.stdout)

        done = self.script("agreement.py", low, with_interval("copy.json", 0.0), "--markdown")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("| sprites | SFML/SDL | ", done.stdout)
        self.assertIn("Q summed over the rows: 0.0 on 2 degrees of freedom", done.stdout)
        self.assertIn("they agree as their intervals say", done.stdout)

    def test_a_machine_met_at_another_speed_is_named(self):
        """The same measurement with every CPU's blit probe a third slower:
        compare.py warns that the machine ran at another speed and
        agreement.py names the CPUs; a file against itself draws neither."""
        with open(self.runs, encoding="utf-8") as file:
            document = json.load(file)
        for test in document["tests"]:
            for run in test["runs"]:
                for side in ("sdl", "sfml"):
                    machine = run[side]["machine"]
                    machine["blit_probe_ms"] = [ms * 4 / 3 for ms in machine["blit_probe_ms"]]
        slower = os.path.join(self.dir, "slower-machine.json")
        with open(slower, "w", encoding="utf-8") as file:
            json.dump(document, file)

        done = self.script("compare.py", self.runs, slower)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stderr, r"the machine ran at another speed: CPU 0 blended a window in "
                                      r"[0-9.]+ ms \(median\) in the baseline and [0-9.]+ ms in the contender \(\+33%\)")
        done = self.script("agreement.py", self.runs, slower)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("the files met the machine at different speeds (CPU 0 ", done.stdout)
        self.assertIn("slower-machine.json: CPU 0 ", done.stdout)

        done = self.script("compare.py", self.runs, self.runs)
        self.assertNotIn("another speed", done.stderr)
        done = self.script("agreement.py", self.runs, self.runs)
        self.assertNotIn("different speeds", done.stdout)

    def saved_pair(self):
        """Two measurements of the static text saved to one history, the second
        with SDL drawing through its dummy driver (no window server: a quarter
        faster) and Mesa's llvmpipe on one thread (SFML a third slower), so
        that its ratio and both sides change clearly; their JSON files and
        the second's report."""
        if getattr(Scripts, "pair", None):
            return Scripts.pair
        history = os.path.join(self.dir, "pair.db")
        done = []
        for label, environment in (("first", {}), ("dummy", {"SDL_VIDEODRIVER": "dummy", "LP_NUM_THREADS": "0"})):
            done.append(subprocess.run([PROGRAM, "--no-wait", "--runs", "4", "--seconds", "0.3", "--tests",
                                        "static-text", "--save", history, "--label", label, "--json",
                                        f"{label}.json"], cwd=self.dir, capture_output=True, text=True, timeout=240,
                                       env=dict(os.environ, **environment)))
            self.assertEqual(done[-1].returncode, 0, done[-1].stderr)
        Scripts.pair = (history, os.path.join(self.dir, "first.json"), os.path.join(self.dir, "dummy.json"),
                        done[-1].stdout)
        return Scripts.pair

    def test_the_change_line_and_compare_agree(self):
        history, first, second, report = self.saved_pair()
        self.assertIn("    since ", report)
        self.assertIn(" (first): ", report)
        with open(second, encoding="utf-8") as file:
            document = json.load(file)
        done = self.script("compare.py", first, second)
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = {(row[0], row[1]): row for row in (line.split() for line in done.stdout.splitlines()[1:])}
        words = {"within-noise": "within noise", "no-clear-change": "no clear change", "no-interval": "no verdict"}
        clear = 0
        for test in document["tests"]:
            change = test["summary"]["change"]
            self.assertEqual(change["label"], "first")
            for ratio in change["ratios"]:
                row = " ".join(rows[(test["name"], f"{ratio['side']}/{ratio['baseline']}")])
                expected = words.get(ratio["verdict"]) or ("higher" if ratio["change_percent"] > 0 else "lower")
                self.assertTrue(row.endswith(expected), f"{row} / {ratio}")
                self.assertIn(f"{ratio['change_percent']:+.1f}%", row)
            for side in change["sides"]:
                row = " ".join(rows[(test["name"], side["side"])])
                expected = words.get(side["verdict"]) or ("faster" if side["change_percent"] > 0 else "slower")
                self.assertTrue(row.endswith(expected), f"{row} / {side}")
                self.assertIn(f"{side['change_percent']:+.1f}%", row)
                clear += side["verdict"] == "changed"
            clear += sum(ratio["verdict"] == "changed" for ratio in change["ratios"])
        self.assertGreater(clear, 0, report)

    def test_the_scripts_draw_the_error_over_blocks_as_the_program_does(self):
        import sys
        sys.path.insert(0, SCRIPTS)
        import results
        # The figures Statistics.BlocksOfRunsGiveTheVariationAtEachLevelAndTheWiderInterval
        # holds the program to.
        error, df = results.standard_error_over_blocks([0.1 * i for i in range(1, 10)], 3)
        self.assertAlmostEqual(error, math.sqrt(0.18 / 9))
        self.assertEqual(df, 2)
        mean, error, df = results.estimate_of_rates([math.exp(x) for x in [0.1, 0.5, 0.9] * 3])
        self.assertAlmostEqual(mean, 0.5)
        self.assertAlmostEqual(error, math.sqrt(0.048 / 9))
        self.assertAlmostEqual(df, 1.25)

    def test_a_new_history_held_by_another_program_is_waited_for(self):
        import sqlite3
        import sys
        import threading
        sys.path.insert(0, SCRIPTS)
        import history
        # Another program holds the new file's write lock for a moment. Asked
        # to switch the journal meanwhile, SQLite turns this one away at once
        # rather than after the busy timeout, as two programs that open a new
        # file together find.
        path = os.path.join(self.dir, "held.db")
        holder = sqlite3.connect(path, isolation_level=None, check_same_thread=False)
        holder.execute("BEGIN IMMEDIATE")
        release = threading.Timer(0.3, lambda: holder.execute("COMMIT"))
        release.start()
        try:
            history.open_history(path, create=True).close()
        finally:
            release.join()
            holder.close()
        connection = sqlite3.connect(path)
        self.assertEqual(connection.execute("PRAGMA journal_mode").fetchone()[0], "wal")
        self.assertEqual(connection.execute("PRAGMA user_version").fetchone()[0], history.SCHEMA_VERSION)
        connection.close()

    def test_history_tables_charts_merges_and_imports_once(self):
        history, first, second, _ = self.saved_pair()
        done = self.script("history.py", history, "--chart", "history.png")
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        self.assertTrue(lines[0].startswith("when") and "static-text SFML/SDL" in lines[0], done.stdout)
        self.assertEqual([line.split()[3] for line in lines[1:3]], ["first", "dummy"])
        self.assertIn("machine 1: cpu_model=", done.stdout)
        image = matplotlib.image.imread(os.path.join(self.dir, "history.png"))
        self.assertGreater(pixels_near(image, SDL_COLOUR), 100, "no machine colour")
        with open(second, encoding="utf-8") as file:
            changed = json.load(file)["tests"][0]["summary"]["change"]["ratios"][0]["verdict"] == "changed"
        rings = pixels_near(image, (0xD6, 0x27, 0x28))
        self.assertTrue(rings > 50 if changed else rings == 0, f"{rings} ring pixels; the ratio changed: {changed}")

        merged = os.path.join(self.dir, "merged.db")
        for expected in ("2 of 2 measurements added", "0 of 2 measurements added"):
            done = self.script("history.py", "merge", merged, history)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertIn(expected, done.stdout)
        done = self.script("history.py", "import", merged, first, second)
        self.assertIn("0 of 2 measurements added", done.stdout, done.stderr)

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
        import sqlite3
        connection = sqlite3.connect(imported)
        self.assertEqual(connection.execute("PRAGMA integrity_check").fetchone()[0], "ok")
        self.assertEqual(connection.execute("SELECT count(*) FROM trials").fetchone()[0], 2 * 4 * 2)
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
            ("agreement.py", self.runs),
            ("agreement.py", self.runs, "missing.json"),
            ("agreement.py", self.sweep, self.runs),
            ("history.py", "missing.db"),
            ("history.py", write("notes.txt", "not a database")),
            ("history.py", self.other_database()),
            ("history.py", "merge", "out.db", write("notes2.txt", "not a database")),
            ("history.py", "import", "out.db", "missing.json"),
            ("history.py", "import", "out.db"),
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

    def other_database(self):
        import sqlite3
        path = os.path.join(self.dir, "other.db")
        if not os.path.exists(path):
            connection = sqlite3.connect(path)
            connection.execute("CREATE TABLE notes (text TEXT)")
            connection.commit()
            connection.close()
        return path


if __name__ == "__main__":
    unittest.main()
