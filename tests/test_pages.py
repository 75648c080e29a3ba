"""The HTML pages the program writes with --html, opened in Debian's Chromium
through ChromeDriver: they load with no console error and no request beyond
the file itself, show the JSON's figures, and draw every chart; the history's
page as well. Run by CTest, which sets BENCH_PROGRAM, BENCH_INPUT_DIR and
BENCH_SCRIPTS (history.py makes a history of two machines)."""

import atexit
import csv
import datetime
import html.parser
import io
import json
import os
import re
import shutil
import sqlite3
import struct
import subprocess
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

PROGRAM = os.environ["BENCH_PROGRAM"]
INPUT_DIR = os.environ["BENCH_INPUT_DIR"]
HISTORY_SCRIPT = os.path.join(os.environ["BENCH_SCRIPTS"], "history.py")
SCREENSHOT_SCRIPT = os.path.join(os.environ["BENCH_SCRIPTS"], "screenshot.py")
# The measurement modes keep a history in XDG_DATA_HOME by default: a place
# of this process's own, never the real home.
DATA_HOME = tempfile.mkdtemp(prefix="bench-test-data-")
os.environ["XDG_DATA_HOME"] = DATA_HOME
atexit.register(shutil.rmtree, DATA_HOME, True)

# The first measurement's label: markup, an entity and the end of a script,
# which each page must show as the text they are.
LABEL = "first <i>&amp;</i></script><script>document.title = 'run'</script>"

# A build's folder named with markup: an element with a script in an
# attribute, a quote for the CSV, an entity, and the start of a comment and
# of a script, which inside the page's data would keep its script element
# from ending where it does; all of which the pages must show as the text
# they are. (A folder's name cannot hold a "/", nor a ";" or a ":", where
# the dynamic linker splits its search path.)
MARKUP_FOLDER = """<img src=x onerror="document.title='run'">&amp<!--<script>"""

# What each kind of page is measured with.
PAGES = {
    "single": ("--seconds", "0.2", "--tests", "sprites,static-text"),
    "runs": ("--runs", "3", "--seconds", "0.2", "--tests", "sprites,static-text", "--save", "history.db",
             "--label", LABEL),
    "again": ("--runs", "3", "--seconds", "0.2", "--tests", "sprites,static-text", "--save", "again.db",
              "--label", "again"),
    "three": ("--sides", "sdl,sfml,sdl2", "--runs", "2", "--seconds", "0.2", "--tests", "static-text"),
    "precision": ("--precision", "40", "--runs", "10", "--seconds", "0.2", "--tests", "static-text"),
    "sweep": ("--sweep", "--seconds", "0.2", "--tests", "sprites"),
    "count": ("--count", "instructions", "--frames", "1", "--tests", "static-text,dynamic-text"),
    "markup": ("--sides", "sdl,sdl@" + MARKUP_FOLDER, "--runs", "2", "--seconds", "0.2", "--tests", "static-text",
               "--csv", "markup.csv"),
}

# A sanitised program cannot run under Valgrind, so it cannot count.
SANITIZED = os.environ.get("BENCH_SANITIZED") == "1"

# A CSV file as RFC 4180 writes it: each field bare, with no quote, comma
# or line break, or quoted, with its quotes doubled; each record ended by
# CRLF.
RFC_4180_FIELD = r'(?:[^",\r\n]*|"(?:[^"]|"")*")'
RFC_4180 = re.compile(rf"\A(?:{RFC_4180_FIELD}(?:,{RFC_4180_FIELD})*\r\n)*\Z")

# A canvas's pixels that are not transparent, as the page reads them back.
PAINTED = """
const canvas = arguments[0];
const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
let painted = 0;
for (let i = 3; i < pixels.length; i += 4) painted += pixels[i] > 0;
return painted;
"""


class Cells(html.parser.HTMLParser):
    """The text of every cell of the tables with the given id or class, row
    by row."""

    def __init__(self, table_id):
        super().__init__()
        self.table_id, self.inside, self.rows, self.cell = table_id, False, [], None

    def handle_starttag(self, tag, attributes):
        if tag == "table" and self.table_id in (dict(attributes).get("id"), dict(attributes).get("class")):
            self.inside = True
        elif self.inside and tag == "tr":
            self.rows.append([])
        elif self.inside and tag in ("td", "th"):
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "table":
            self.inside = False
        elif self.inside and tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def with_page_data(page, path, change):
    """A copy of the page at path, its embedded data changed by change (a
    function of the data): the same script drawn over other figures."""
    with open(page, encoding="utf-8") as file:
        text = file.read()
    start = text.index('<script type="application/json" id="page-data">')
    start = text.index(">", start) + 1
    end = text.index("</script>", start)
    data = json.loads(text[start:end])
    change(data)
    with open(path, "w", encoding="utf-8") as file:
        file.write(text[:start] + json.dumps(data).replace("</", "<\\/") + text[end:])
    return data


# Where each bar of a chart's first dataset begins and ends, in the values
# of its x axis, as the chart drew it.
BAR_ENDS = """
const chart = Chart.getChart(arguments[0]);
const scale = chart.scales.x;
return chart.getDatasetMeta(0).data.map(bar => [bar.x, bar.base].some(isNaN) ? null :
  [scale.getValueForPixel(Math.min(bar.x, bar.base)), scale.getValueForPixel(Math.max(bar.x, bar.base))]);
"""

# Each dataset of a chart as the chart holds it.
CHART_DATA = "return Chart.getChart(arguments[0]).data.datasets.map(d => ({label: d.label, data: d.data}));"

AXIS_RANGE = "const scale = Chart.getChart(arguments[0]).scales[arguments[1]]; return [scale.min, scale.max];"


def table(page, table_id):
    with open(page, encoding="utf-8") as file:
        parser = Cells(table_id)
        parser.feed(file.read())
    return parser.rows


class Pages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="bench-pages-")
        for name in ["image%d.bmp" % k for k in range(1, 6)] + ["cheeseburger.ttf"]:
            shutil.copy(os.path.join(INPUT_DIR, name), cls.dir)
        # The installed SDL, copied into the folder named with markup: a build
        # of its own.
        os.mkdir(os.path.join(cls.dir, MARKUP_FOLDER))
        shutil.copy(os.path.realpath("/usr/lib/x86_64-linux-gnu/libSDL-1.2.so.0"),
                    os.path.join(cls.dir, MARKUP_FOLDER, "libSDL-1.2.so.0"))
        options = webdriver.ChromeOptions()
        # Chromium in a machine with no network: none of its own background
        # requests; and as root, which its sandbox refuses, no sandbox.
        arguments = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-default-apps", "--window-size=1300,1000",
                     f"--user-data-dir={os.path.join(cls.dir, 'profile')}"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            arguments.append("--no-sandbox")
        for argument in arguments:
            options.add_argument(argument)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        # The browser is not under test: it runs without what the sanitised
        # build preloads into the program.
        browser_environment = {name: value for name, value in os.environ.items()
                               if name not in ("LD_PRELOAD", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS")}
        cls.browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver", env=browser_environment),
                                       options=options)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.dir)

    def measure(self, kind):
        page, results = (os.path.join(self.dir, f"{kind}.{suffix}") for suffix in ("html", "json"))
        if not os.path.exists(page):
            done = subprocess.run([PROGRAM, "--no-wait", "--html", page, "--json", results, *PAGES[kind]],
                                  cwd=self.dir, capture_output=True, text=True, timeout=240)
            self.assertEqual(done.returncode, 0, done.stderr)
        with open(results, encoding="utf-8") as file:
            return page, json.load(file)

    def open(self, page):
        """Loads the page; its console messages and the addresses it asked for."""
        self.browser.get_log("browser")
        self.browser.get_log("performance")
        self.browser.get("file://" + page)
        console = self.browser.get_log("browser")
        requests = [json.loads(entry["message"])["message"] for entry in self.browser.get_log("performance")]
        addresses = [message["params"]["request"]["url"] for message in requests
                     if message["method"] == "Network.requestWillBeSent"]
        return console, addresses

    def check_page(self, kind, charts):
        page, document = self.measure(kind)
        console, addresses = self.open(page)
        self.assertEqual([entry for entry in console if entry["level"] in ("SEVERE", "WARNING")], [])
        self.assertEqual([address for address in addresses if address != "file://" + page], [],
                         "requests beyond the page")
        canvases = self.browser.find_elements("css selector", "canvas[data-chart]")
        self.assertEqual(sorted(canvas.get_attribute("data-chart") for canvas in canvases), sorted(charts))
        for canvas in canvases:
            self.assertGreater(self.browser.execute_script(PAINTED, canvas), 500,
                               f"a blank {canvas.get_attribute('data-chart')} chart")
        self.assertIn(document["started"], self.browser.title)
        return page, document

    def check_results_table(self, page, document):
        """The table, read without a script, says each comparison's figure
        and interval as the JSON has them, and each side's median frames."""
        rows = table(page, "results")
        comparisons = [cell for row in rows for cell in row if " draws " in cell]
        expected = [comparison["ratio"] for test in document["tests"] for comparison in test["summary"]["comparisons"]]
        self.assertEqual(len(comparisons), len(expected))
        for text, ratio in zip(comparisons, expected):
            self.assertRegex(text, rf" draws {ratio['percent']}% of ")
            if ratio["interval"]:
                self.assertIn(f"confidence {round(ratio['interval']['low'] * 100)}% to "
                              f"{round(ratio['interval']['high'] * 100)}%", text)
        medians = [float(cell.split()[0]) for row in rows for cell in row if re.match(r"^[0-9.]+ \(\d+ to \d+\)$", cell)]
        self.assertEqual(medians, [test["summary"][side["key"]]["median_frames"] for test in document["tests"]
                                   for side in document["settings"]["sides"]])

    def test_a_measurement_of_runs(self):
        page, document = self.check_page("runs", ["intervals", "rates", "rates", "frames", "frames"])
        self.check_results_table(page, document)
        sides = [side["key"] for side in document["settings"]["sides"]]
        # The runs' tables behind the charts: each run's rate, side by side
        # in the sides' order whichever side ran first.
        # (The file keeps each trial's time to the microsecond, so the rate
        # worked out from it may differ from the page's in the last digit.)
        runs = [row for row in table(page, "runs") if row[0] != "Run"]
        expected = [(run["run"], [len(run[side]["frame_times_ms"]) / run[side]["seconds"] for side in sides])
                    for test in document["tests"] for run in test["runs"]]
        self.assertEqual(len(runs), len(expected))
        for row, (number, rates) in zip(runs, expected):
            self.assertEqual(row[0], str(number))
            for cell, rate in zip(row[1:1 + len(sides)], rates):
                self.assertAlmostEqual(float(cell), rate, delta=0.0051 + rate * 1e-5, msg=row)
        # The frame times' tables: each side's as the JSON has them.
        frames = [row for row in table(page, "frames") if row[0] != "Side"]
        self.assertEqual(len(frames), len(document["tests"]) * len(sides))
        for row, (test, side) in zip(frames, [(test, side) for test in document["tests"] for side in sides]):
            times = test["summary"][side]["frame_ms"]
            for cell, key in zip(row[2:6], ("median", "p90", "p99", "max")):
                self.assertAlmostEqual(float(cell.split()[0]), times[key], delta=max(0.0005, times[key] * 0.006),
                                       msg=f"{test['name']} {side} {key}")

    def test_each_interval_is_drawn_from_its_low_end_to_its_high_end(self):
        _, document = self.check_page("runs", ["intervals", "rates", "rates", "frames", "frames"])
        canvas = self.browser.find_element("css selector", "canvas[data-chart='intervals']")
        drawn = self.browser.execute_script(BAR_ENDS, canvas)
        intervals = [comparison["ratio"]["interval"] for test in document["tests"]
                     for comparison in test["summary"]["comparisons"]]
        self.assertEqual(len(drawn), len(intervals))
        for ends, interval in zip(drawn, intervals):
            self.assertAlmostEqual(ends[0] / (interval["low"] * 100), 1, delta=0.01, msg=(ends, interval))
            self.assertAlmostEqual(ends[1] / (interval["high"] * 100), 1, delta=0.01, msg=(ends, interval))

    @unittest.skipIf(SANITIZED, "a sanitised program does not run under Valgrind")
    def test_a_count_charts_each_sides_share_in_per_cent(self):
        page, document = self.measure("count")
        console, addresses = self.open(page)
        self.assertEqual([entry for entry in console if entry["level"] in ("SEVERE", "WARNING")], [])
        self.assertEqual([address for address in addresses if address != "file://" + page], [])
        canvas = self.browser.find_element("id", "shares")
        self.assertGreater(self.browser.execute_script(PAINTED, canvas), 500, "a blank chart")
        charted = self.browser.execute_script(CHART_DATA, canvas)
        sides = document["settings"]["sides"]
        self.assertEqual([dataset["label"] for dataset in charted], [side["name"] for side in sides[1:]])
        rows = [row for row in table(page, "counts") if row[0] != "Test"]
        for t, test in enumerate(document["tests"]):
            for dataset, side in zip(charted, sides[1:]):
                share = round(test["count"][side["key"]]["share_of_first"] * 100)
                self.assertEqual(dataset["data"][t], share, test["name"])
                self.assertEqual(rows[t][-1], f"{share}%")

    @unittest.skipIf(SANITIZED, "a sanitised program does not run under Valgrind")
    def test_a_count_charts_where_each_sides_work_went(self):
        """Each test's chart stacks every side's work per frame by library,
        the stacks adding up to the side's count; its table says the same."""
        page, document = self.measure("count")
        self.open(page)
        sides = document["settings"]["sides"]
        for test in document["tests"]:
            canvas = self.browser.find_element("id", "work-" + test["name"])
            self.assertGreater(self.browser.execute_script(PAINTED, canvas), 500, "a blank chart")
            charted = self.browser.execute_script(CHART_DATA, canvas)
            for s, side in enumerate(sides):
                counted = test["count"][side["key"]]
                stacked = sum(dataset["data"][s] or 0 for dataset in charted)
                self.assertAlmostEqual(stacked, counted["instructions_per_frame"] / 1e6, places=6)
                largest = counted["breakdown"]["libraries"][0]
                row = next(row for row in table(page, "libraries-" + test["name"]) if row[0] == largest["name"])
                self.assertIn(f"({round(largest['share'] * 100)}%)", row[1 + s])

    @unittest.skipIf(SANITIZED, "a sanitised program does not run under Valgrind")
    def test_a_count_gives_each_library_one_colour_in_every_test(self):
        """Each library is drawn in one colour in every test's chart, and no
        two in the same, on the page as counted and on the same page with
        the second test's libraries in the other order and the first's
        first library left out, where a colour chosen by place would move."""
        page, _ = self.measure("count")
        reordered = os.path.join(self.dir, "count-reordered.html")

        def reorder(data):
            data["work"][1]["libraries"].reverse()
            del data["work"][0]["libraries"][0]

        data = with_page_data(page, reordered, reorder)
        self.assertGreaterEqual(len(data["work"][1]["libraries"]), 3, "too few libraries to tell")
        for shown in (page, reordered):
            self.open(shown)
            colours = {}
            for canvas in self.browser.find_elements("css selector", "canvas[id^='work-']"):
                for label, colour in self.browser.execute_script(
                        "return Chart.getChart(arguments[0]).data.datasets.map(d => [d.label, d.backgroundColor]);",
                        canvas):
                    colours.setdefault(label, set()).add(colour)
            with self.subTest(page=os.path.basename(shown)):
                self.assertEqual({label: len(used) for label, used in colours.items()},
                                 {label: 1 for label in colours}, colours)
                self.assertEqual(len({next(iter(used)) for used in colours.values()}), len(colours), colours)

    def test_a_measurement_saved_after_another_shows_its_change(self):
        # Saved into a copy of the history that holds the first alone: the
        # other tests read that history as the first measurement left it.
        self.measure("runs")
        if not os.path.exists(os.path.join(self.dir, "again.db")):
            shutil.copy(os.path.join(self.dir, "history.db"), os.path.join(self.dir, "again.db"))
        page, document = self.check_page("again", ["intervals", "rates", "rates", "frames", "frames"])
        changes = table(page, "changes")
        # A line per ratio and per side, and one for the whole page where a CPU ran at another speed.
        moved = any(test["summary"]["change"]["machine_speed"] for test in document["tests"])
        self.assertEqual(len(changes), sum(len(test["summary"]["change"][part]) for test in document["tests"]
                                           for part in ("ratios", "sides")) + moved)
        first = document["tests"][0]["summary"]["change"]["ratios"][0]
        self.assertIn(f"({LABEL}): {first['before_percent']}% -> {first['after_percent']}%", changes[0][1])

    def test_a_side_named_with_markup_shows_as_its_text(self):
        """A build whose folder's name is markup: every table, the charts and
        the environment show its name as the text it is, no element comes of
        it and its script does not run; the CSV quotes it, so that a reader of
        CSV reads the name back."""
        page, document = self.check_page("markup", ["intervals", "rates", "frames"])
        name = document["settings"]["sides"][1]["name"]
        self.assertIn(MARKUP_FOLDER, name)
        self.assertEqual(self.browser.execute_script("return document.querySelectorAll('body img').length"), 0)
        shown = self.browser.execute_script(
            "return [...document.querySelectorAll('th, td')].map(cell => cell.textContent);")
        for cell in (f"{name} frames: median (least to most)", f"{name} rate (95% confidence)", f"{name} fps", name):
            self.assertIn(cell, shown)
        self.assertTrue(any(MARKUP_FOLDER + "/libSDL-1.2.so.0" in cell for cell in shown), "the library's file")
        canvas = self.browser.find_element("css selector", "canvas[data-chart='rates']")
        sides = document["settings"]["sides"]
        self.assertEqual([dataset["label"] for dataset in self.browser.execute_script(CHART_DATA, canvas)][:len(sides)],
                         [side["name"] + " fps" for side in sides])
        with open(os.path.join(self.dir, "markup.csv"), encoding="utf-8", newline="") as file:
            text = file.read()
        # Python's reader takes a quote inside an unquoted field as it is;
        # RFC 4180 does not.
        self.assertRegex(text, RFC_4180)
        rows = list(csv.DictReader(io.StringIO(text, newline="")))
        self.assertEqual([row["side"] for row in rows], [side["name"] for side in sides] * 2)
        self.assertEqual([row["first"] for row in rows], [run["first"] for run in document["tests"][0]["runs"]
                                                          for _ in range(2)])
        self.assertEqual({len(row) for row in rows}, {14}, "a field split by the name")

    def test_a_single_run(self):
        page, document = self.check_page("single", ["intervals", "rates", "rates", "frames", "frames"])
        self.check_results_table(page, document)

    def test_three_sides(self):
        page, document = self.check_page("three", ["intervals", "rates", "frames"])
        self.check_results_table(page, document)
        self.assertEqual(len(self.browser.execute_script(
            "return JSON.parse(document.getElementById('page-data').textContent).sides")), 3)

    def test_a_measurement_to_a_precision(self):
        page, document = self.check_page("precision", ["intervals", "rates", "frames"])
        self.check_results_table(page, document)
        self.assertIn("Precision goal +-40%", self.browser.find_element("tag name", "body").text)
        self.assertEqual(len(table(page, "precision")), 1, "a line per test")

    def test_a_sweep(self):
        _, document = self.check_page("sweep", ["sweep"])
        body = self.browser.find_element("tag name", "body").text
        for point in document["tests"][0]["points"]:
            self.assertIn(f"{point['sprites']} {point['sdl_fps']:.1f} {point['sfml_fps']:.1f}", body)

    def test_what_the_page_holds_without_a_script(self):
        page, document = self.measure("runs")
        with open(page, encoding="utf-8") as file:
            text = file.read()
        elsewhere = [address for address in re.findall(r'(?:src|href)\s*=\s*"([^"]*)"', text)
                     if re.match(r"^([a-z]+:)?//", address)]
        self.assertEqual(elsewhere, [], "references to elsewhere")
        self.assertIn("Released under the MIT License", text, "Chart.js's licence")
        settings = dict(row for row in table(page, "settings") if len(row) == 2)
        self.assertIn("--html", settings["command line"])
        self.assertEqual(settings["measurement id"], document["measurement_id"])


    def history_of_two_machines(self):
        """The runs measurement, saved with the label "first"; the same
        results as if measured an hour later on another machine, with every
        figure half as large again; and two hours later on the first machine,
        every figure a hundred times as large; and three hours later on the
        other machine again, as before. Every interval is set to its figure
        over and times 1.1, whatever the machine's load gave the runs, so
        that the hundredfold rise is a clear change and the last one none.
        The history's path and the four documents."""
        _, first = self.measure("runs")
        history = os.path.join(self.dir, "two-machines.db")
        shutil.copy(os.path.join(self.dir, "history.db"), history)
        connection = sqlite3.connect(history)
        with connection:
            connection.execute("UPDATE ratios SET low = percent / 110.0, high = percent * 1.1 / 100, "
                               "degrees_of_freedom = 2 WHERE measurement_id = ?", (first["measurement_id"],))
        connection.close()
        documents = [first]
        for name, hour, factor, cpu in (("other", 1, 1.5, "Another CPU"), ("later", 2, 100, None),
                                        ("other-again", 3, 1.5, "Another CPU")):
            document = json.loads(json.dumps(first))
            document["measurement_id"] += "-" + name
            # Hours later by the calendar: past midnight, on the next day.
            started = datetime.datetime.strptime(document["started"], "%Y-%m-%dT%H:%M:%SZ")
            document["started"] = (started + datetime.timedelta(hours=hour)).strftime("%Y-%m-%dT%H:%M:%SZ")
            if cpu:
                document["environment"]["cpu_model"] = cpu
            for test in document["tests"]:
                for ratio in [test["summary"]["ratio"]] + [c["ratio"] for c in test["summary"]["comparisons"]]:
                    ratio["percent"] = round(ratio["percent"] * factor)
                    ratio["interval"].update(low=ratio["percent"] / 110, high=ratio["percent"] * 1.1 / 100,
                                             degrees_of_freedom=2)
            path = os.path.join(self.dir, f"{name}.json")
            with open(path, "w", encoding="utf-8") as file:
                json.dump(document, file)
            done = subprocess.run([HISTORY_SCRIPT, "import", history, path], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            documents.append(document)
        return history, documents

    def test_a_history_of_two_machines(self):
        history, documents = self.history_of_two_machines()
        page = os.path.join(self.dir, "history.html")
        done = subprocess.run([PROGRAM, "--show-history", history, "--html", page], capture_output=True, text=True,
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        console, addresses = self.open(page)
        self.assertEqual([entry for entry in console if entry["level"] in ("SEVERE", "WARNING")], [])
        self.assertEqual([address for address in addresses if address != "file://" + page], [])
        canvases = self.browser.find_elements("css selector", "canvas[data-row]")
        self.assertEqual(len(canvases), 2, "a chart per test and comparison")
        self.assertNotEqual(self.browser.title, "run", "the label ran as a script")
        for canvas in canvases:
            self.assertGreater(self.browser.execute_script(PAINTED, canvas), 500, "a blank chart")
        self.assertEqual(len(table(page, "machines")), 2)

        # Every point as the files have it; only the hundredfold one changed clearly.
        with open(page, encoding="utf-8") as file:
            text = file.read()
        for number, test in enumerate(documents[0]["tests"]):
            figures = [f"{document['tests'][number]['summary']['ratio']['percent']}%" for document in documents]
            rows = re.findall(r"<tr( class=\"changed\")?><td>([^<]*)</td><td>([^<]*)</td><td>(\d)</td><td>([^<]*)</td>",
                              text.split("<h2>")[number + 1])
            self.assertEqual([row[4].split()[0] for row in rows], [figures[0], figures[2], figures[1], figures[3]],
                             "each machine's points in turn, with the files' figures")
            self.assertEqual([bool(row[0]) for row in rows], [False, True, False, False],
                             "the clear change is marked, and only it")
            self.assertEqual(html.unescape(rows[0][2]), LABEL)

        # A click on the first point shows its measurement.
        canvas = canvases[0]
        x, y = self.browser.execute_script(
            "const point = Chart.getChart(arguments[0]).getDatasetMeta(0).data[0]; return [point.x, point.y];", canvas)
        webdriver.ActionChains(self.browser).move_to_element_with_offset(
            canvas, x - canvas.size["width"] / 2, y - canvas.size["height"] / 2).click().perform()
        shown = self.browser.find_element("id", "selected-0").text
        self.assertIn(f"({LABEL}): ", shown)
        self.assertIn(f"{documents[0]['tests'][0]['summary']['ratio']['percent']}%", shown)
        self.assertIn("version " + documents[0]["program"]["version"], shown)
        self.assertIn("3 runs of 0.2 s", shown)

    def test_every_interval_lies_inside_its_chart(self):
        """Each chart's axis, as the chart library set it, holds every
        interval whole, on pages whose intervals reach far beyond their
        figures' range: the measurement's page with one interval made a third
        to three times its figure, and the history's page with its lowest and
        highest points' intervals reaching thirty times beyond them."""
        def widen(point):
            point["low"], point["high"] = point["percent"] / 3, point["percent"] * 3

        page, _ = self.measure("runs")
        widened = os.path.join(self.dir, "widened.html")
        data = with_page_data(page, widened, lambda data: widen(data["comparisons"][0]))
        self.open(widened)
        canvas = self.browser.find_element("css selector", "canvas[data-chart='intervals']")
        low, high = self.browser.execute_script(AXIS_RANGE, canvas, "x")
        for comparison in data["comparisons"]:
            if comparison["low"] is not None:
                self.assertLessEqual(low, comparison["low"], comparison)
                self.assertGreaterEqual(high, comparison["high"], comparison)

        # The lowest figure's interval reaching thirty times below it, the
        # highest's thirty times above: further than an axis drawn over the
        # figures alone ever rounds out to (a power of ten at most), whatever
        # figures the machine gave.
        def widen_the_ends(data):
            points = [point for series in data["rows"][0]["series"] for point in series["points"]]
            lowest = min(points, key=lambda point: point["percent"])
            highest = max(points, key=lambda point: point["percent"])
            lowest["low"] = lowest["percent"] / 30
            highest["high"] = highest["percent"] * 30

        history, _ = self.history_of_two_machines()
        page = os.path.join(self.dir, "history.html")
        done = subprocess.run([PROGRAM, "--show-history", history, "--html", page], capture_output=True, text=True,
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        widened = os.path.join(self.dir, "widened-history.html")
        data = with_page_data(page, widened, widen_the_ends)
        self.open(widened)
        for r, row in enumerate(data["rows"]):
            canvas = self.browser.find_element("css selector", f"canvas[data-row='{r}']")
            low, high = self.browser.execute_script(AXIS_RANGE, canvas, "y")
            for series in row["series"]:
                for point in series["points"]:
                    if point["low"] is not None:
                        self.assertLessEqual(low, point["low"], point)
                        self.assertGreaterEqual(high, point["high"], point)

    def test_the_docs_pictures_are_of_the_page_as_drawn(self):
        """screenshot.py draws a page's top at the size asked for, or the
        whole page; a page that does not load cleanly gets no picture."""
        page, _ = self.measure("single")
        for arguments, width, tall in ((("--width", "900", "--height", "700"), 900, False), (("--whole",), 1300, True)):
            with self.subTest(arguments=arguments):
                picture = os.path.join(self.dir, "picture.png")
                done = subprocess.run([SCREENSHOT_SCRIPT, page, picture, *arguments], capture_output=True, text=True,
                                      timeout=120)
                self.assertEqual(done.returncode, 0, done.stderr)
                with open(picture, "rb") as file:
                    header = file.read(24)
                self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
                size = struct.unpack(">II", header[16:24])
                self.assertEqual(size[0], width)
                self.assertEqual(size[1] > 1000, tall, size)
                if not tall:
                    self.assertEqual(size[1], 700)
        with open(page, encoding="utf-8") as file:
            text = file.read()
        broken = os.path.join(self.dir, "broken.html")
        with open(broken, "w", encoding="utf-8") as file:
            file.write(text.replace('JSON.parse(document.getElementById("page-data").textContent)', 'JSON.parse("{")'))
        before = set(os.listdir(self.dir))
        done = subprocess.run([SCREENSHOT_SCRIPT, broken, os.path.join(self.dir, "broken.png")], capture_output=True,
                              text=True, timeout=120)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
        self.assertIn("did not load cleanly", done.stderr)
        self.assertEqual(set(os.listdir(self.dir)), before, "a picture of a broken page")

    def test_a_logarithmic_axis_over_a_narrow_range_is_labelled(self):
        """A history whose figures all lie between 250% and 290%, where no
        tick falls at 1, 2 or 5 times a power of ten: each chart's axis still
        labels at least two of its ticks, and every label is a number."""
        def narrow(data):
            for row in data["rows"]:
                for series in row["series"]:
                    for number, point in enumerate(series["points"]):
                        point["percent"] = 250 + 13 * number
                        point["low"], point["high"] = point["percent"] / 1.02, point["percent"] * 1.02

        history, _ = self.history_of_two_machines()
        page = os.path.join(self.dir, "history.html")
        done = subprocess.run([PROGRAM, "--show-history", history, "--html", page], capture_output=True, text=True,
                              timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        narrowed = os.path.join(self.dir, "narrow-history.html")
        data = with_page_data(page, narrowed, narrow)
        self.open(narrowed)
        for r in range(len(data["rows"])):
            canvas = self.browser.find_element("css selector", f"canvas[data-row='{r}']")
            labels = self.browser.execute_script(
                "return Chart.getChart(arguments[0]).scales.y.ticks.map(t => t.label).filter(l => l !== '');", canvas)
            self.assertGreaterEqual(len(labels), 2, labels)
            for label in labels:
                self.assertRegex(str(label), r"^\d+(\.\d+)?$")

    def test_a_history_page_of_bad_input_is_refused(self):
        empty = os.path.join(self.dir, "empty.db")
        open(empty, "w").close()
        foreign = os.path.join(self.dir, "foreign.db")
        connection = sqlite3.connect(foreign)
        connection.execute("CREATE TABLE notes (text TEXT)")
        connection.commit()
        connection.close()
        for source, says in ((os.path.join(self.dir, "missing.db"), "cannot read"), (empty, "not a history"),
                             (foreign, "another program")):
            with self.subTest(source=source):
                before = set(os.listdir(self.dir))
                done = subprocess.run([PROGRAM, "--show-history", source, "--html", "page.html"], cwd=self.dir,
                                      capture_output=True, text=True, timeout=60)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertIn(says, done.stderr)
                self.assertEqual(set(os.listdir(self.dir)), before, "something was written")


if __name__ == "__main__":
    unittest.main()
