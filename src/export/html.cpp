/*
 * Builds the report of a measurement or a sweep as one page, writing markup into a string stream
 * while the charts' numbers collect in a JSON object. HtmlExport puts the sides into that object
 * first, then WriteSweep or WriteMeasurement adds the tests and comparisons together with their
 * tables, and last come counted work, settings and environment. The script at the end picks the
 * drawing function by a canvas's data-chart and the test by data-test, an index into the JSON
 * tests, so canvases and tests have to keep the same order. Sides are likewise matched by
 * position.
 */
#include "export/html.h"

#include "export/count_tables.h"
#include "export/page.h"
#include "export/side_colour.h"
#include "report/change_report.h"
#include "report/environment_report.h"
#include "report/measurement_report.h"
#include "report/count_report.h"
#include "report/wording.h"
#include "tables/tests.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

using nlohmann::ordered_json;

namespace {

// Draws every chart from the page's data. A chart's canvas carries the
// kind of chart and the test it shows in its data attributes.
const char* kPageScript = R"js(
(function () {
  "use strict";
  const data = pageData;
  const colours = data.sides.map(side => side.colour);

  function intervals(canvas) {
    // A figure without an interval (a single run) is drawn as its point alone.
    const rows = data.comparisons.filter(c => c.percent !== null);
    // The axis takes in every interval whole, and always reaches 100%, so
    // that which side leads shows at a glance.
    const values = rows.flatMap(c => c.low !== null ? [c.percent, c.low, c.high] : [c.percent]).concat([80, 125]);
    new Chart(canvas, {
      data: {
        labels: rows.map(c => c.label),
        datasets: [
          { type: "bar", label: "95% interval", data: rows.map(c => c.low !== null ? [c.low, c.high] : null),
            backgroundColor: rows.map(c => colours[c.side] + "66"), borderColor: rows.map(c => colours[c.side]),
            borderWidth: 1, barPercentage: 0.5 },
          { type: "scatter", label: "figure", data: rows.map(c => ({ x: c.percent, y: c.label })),
            backgroundColor: "#222", pointRadius: 4 }
        ]
      },
      options: {
        indexAxis: "y",
        scales: { x: { type: "logarithmic", min: Math.min(...values) / 1.05, max: Math.max(...values) * 1.05,
                       title: { display: true, text: "contender's frame rate, % of the baseline's" } },
                  y: { type: "category" } },
        plugins: { lines: { lines: [{ axis: "x", value: 100, label: "100%: equal", dash: [] }] } }
      }
    });
  }

  function rates(canvas, test) {
    const datasets = data.sides.map((side, s) => ({
      label: side.name + " fps", data: test.runs.map(run => ({ x: run.run, y: run.fps[s] })),
      borderColor: side.colour, backgroundColor: side.colour, yAxisID: "fps", tension: 0
    }));
    const cpus = test.cpus || [];
    cpus.forEach((cpu, c) => datasets.push({
      label: "CPU " + cpu + " blit probe (ms)", data: test.runs.map(run => ({ x: run.run, y: run.probe_ms[c] })),
      borderColor: ["#888", "#bbb", "#555", "#999"][c % 4], borderDash: [4, 3], pointRadius: 2, yAxisID: "probe"
    }));
    new Chart(canvas, {
      type: "line",
      data: { datasets },
      options: {
        scales: {
          x: { type: "linear", title: { display: true, text: "run, in the order measured" }, ticks: { precision: 0 } },
          fps: { position: "left", title: { display: true, text: "frames per second" } },
          probe: { position: "right", display: cpus.length > 0, grid: { drawOnChartArea: false },
                   title: { display: true, text: "blit probe, ms (higher: a slower machine)" } }
        }
      }
    });
  }

  function frames(canvas, test) {
    const lines = [];
    const datasets = data.sides.map((side, s) => {
      const h = test.frame_times[s];
      lines.push({ axis: "x", value: h.median_ms, label: side.name + " median", colour: side.colour, row: 2 * s });
      lines.push({ axis: "x", value: h.p99_ms, label: side.name + " p99", colour: side.colour, dash: [2, 3], row: 2 * s + 1 });
      const points = h.counts.map((count, i) => ({ x: h.edges_ms[i], y: count }));
      if (h.edges_ms.length)
        points.push({ x: h.edges_ms[h.edges_ms.length - 1], y: 0 });
      return { label: side.name + " frames", data: points, stepped: "before", borderColor: side.colour,
               backgroundColor: side.colour + "33", fill: true, pointRadius: 0 };
    });
    new Chart(canvas, {
      type: "line",
      data: { datasets },
      options: {
        scales: { x: { type: "logarithmic", title: { display: true, text: "frame time, ms" } },
                  y: { title: { display: true, text: "frames" }, beginAtZero: true } },
        plugins: { lines: { lines } }
      }
    });
  }

  function sweep(canvas, test) {
    new Chart(canvas, {
      type: "line",
      data: { datasets: data.sides.map((side, s) => ({
        label: side.name, data: test.points.map(p => ({ x: p.sprites, y: p.fps[s] })),
        borderColor: side.colour, backgroundColor: side.colour })) },
      options: {
        scales: { x: { type: "logarithmic", title: { display: true, text: "sprites" } },
                  y: { type: "logarithmic", title: { display: true, text: "frames per second" } } },
        plugins: { lines: { lines: [{ axis: "y", value: 60, label: "60 fps" }, { axis: "y", value: 30, label: "30 fps" }] } }
      }
    });
  }

  for (const canvas of document.querySelectorAll("canvas[data-chart]")) {
    const kind = canvas.dataset.chart;
    const test = canvas.dataset.test !== undefined ? data.tests[Number(canvas.dataset.test)] : null;
    ({ intervals, rates, frames, sweep })[kind](canvas, test);
  }
})();
)js";


// Formats in a stream of its own, so the fixed notation and the precision do not stay set on the
// page's stream. Number(2.5, 2) gives "2.50".
std::string Number(double value, int decimals)
{
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(decimals);
    text << value;
    return text.str();
}


std::string RateText(const SideSummary& side)
{
    if (!side.rate)
        return "-";
    // The rate is kept as a logarithm, so exp brings it back: ln 60, about 4.094, prints as "60.0
    // fps". The interval's ends are printed without exp, being frames per second already.
    std::string text = Number(std::exp(side.rate->log), 1) + " fps";
    if (const auto interval = IntervalOf(*side.rate))
        text += " (" + Number(interval->first, 1) + " to " + Number(interval->second, 1) + ")";
    return text;
}

ordered_json HistogramJson(const SideSummary& side)
{
    // The script places count i at edge i and then adds a zero at the last edge, which closes the
    // last bin when there is one more edge than counts. With both lists empty it plots no points.
    // The median and p99 become the chart's vertical lines.
    return {{"edges_ms", side.frameTimeHistogram.edgesMs},
            {"counts", side.frameTimeHistogram.counts},
            {"median_ms", side.frameTimes.medianMs},
            {"p99_ms", side.frameTimes.p99Ms}};
}

size_t PositionOf(const std::vector<Side>& sides, const Side& side)
{
    // A side that is not in the list gives sides.size(), one past the end. TestJson uses the
    // result as an index and the script looks up a colour by it, so callers have to pass a side
    // that the list holds.
    return static_cast<size_t>(std::find(sides.begin(), sides.end(), side) - sides.begin());
}

// Per run, each side's rate and each CPU's blit probe before the run's first
// trial, on the CPUs that probe named.
ordered_json TestJson(const std::vector<Side>& sides, const TestSummary& test)
{
    // The CPU list is fixed once, from the first run's first trial, so that each run's probes line
    // up with the same columns. Without runs it stays empty, and the chart and the table have no
    // probe figures. A first run that is there needs at least one trial, as front() is undefined
    // on an empty list.
    std::vector<int> cpus;
    if (!test.runSummaries.empty())
        for (const CpuProbe& probe : test.runSummaries.front().trials.front().machine.probes)
            cpus.push_back(probe.cpu);
    ordered_json runs = ordered_json::array();
    for (const RunSummary& run : test.runSummaries) {
        ordered_json fps = ordered_json::array(), probes = ordered_json::array();
        for (const TrialSummary& trial : run.trials)
            fps.push_back(trial.framesPerSecond);
        // run.order holds the sides as they were measured while run.trials follows sides, hence
        // the lookup. With sides A and B and the order B, A, the first trial measured is
        // trials[1], and its probes show the machine before the run began.
        const std::vector<CpuProbe>& first = run.trials[PositionOf(sides, run.order.front())].machine.probes;
        for (const int cpu : cpus) {
            const auto probe =
                std::find_if(first.begin(), first.end(), [cpu](const CpuProbe& p) { return p.cpu == cpu; });
            // A CPU missing from this run's probes gets null in its place, not a skipped entry:
            // the script reads probe_ms[c] by the CPU's position, and WriteRuns prints a dash for
            // it.
            probes.push_back(probe == first.end() ? ordered_json(nullptr) : ordered_json(probe->blitMs));
        }
        runs.push_back({{"run", run.run}, {"fps", fps}, {"probe_ms", probes}});
    }
    ordered_json histograms = ordered_json::array();
    for (const SideSummary& side : test.sides)
        histograms.push_back(HistogramJson(side));
    return {{"name", test.test.name}, {"cpus", cpus}, {"runs", runs}, {"frame_times", histograms}};
}

ordered_json SidesJson(const std::vector<Side>& sides)
{
    // The position in this array is a side's number for the whole page: the script uses it for the
    // comparisons' colours, each run's rates and the frame time histograms.
    ordered_json json = ordered_json::array();
    for (size_t s = 0; s < sides.size(); ++s)
        json.push_back({{"name", sides[s].name}, {"key", sides[s].key}, {"colour", SideColour(sides, s)}});
    return json;
}

// The precision each test reached, where the measurement went to a goal.
void WritePrecision(std::ostream& page, const MeasurementSummary& measurement)
{
    if (!measurement.precision)
        return;
    const PrecisionSummary& precision = *measurement.precision;
    page << "<p>" << HtmlText(PrecisionHeadline(precision)) << "</p>\n<table id=\"precision\">\n";
    // The two lists are matched by position, and the loop ends with the shorter one.
    for (size_t t = 0; t < precision.tests.size() && t < measurement.tests.size(); ++t)
        page << "<tr>" << TableCell(measurement.tests[t].test.name)
             << TableCell(PrecisionLine(precision, precision.tests[t])) << "</tr>\n";
    page << "</table>\n";
}

// A comparison as the intervals chart draws it.
ordered_json IntervalJson(const std::vector<Side>& sides, const TestSummary& test, const Comparison& comparison)
{
    const RatioSummary& ratio = comparison.ratio;
    // percent is a percentage already while the interval is held as ratios, so 0.5 to 1.25 becomes
    // 50 to 125. The script leaves out a comparison whose percent is null.
    return {{"label", std::string(test.test.name) + " " + comparison.side.name + "/" +
                          comparison.baseline.name},
            {"side", PositionOf(sides, comparison.side)},
            {"percent", ratio.percent ? ordered_json(*ratio.percent) : ordered_json(nullptr)},
            {"low", ratio.interval ? ordered_json(ratio.interval->first * 100) : ordered_json(nullptr)},
            {"high", ratio.interval ? ordered_json(ratio.interval->second * 100) : ordered_json(nullptr)}};
}

// The table of results, a row per comparison of each test; the charts' data
// of the comparisons and the tests go into data.
void WriteResultsTable(std::ostream& page, ordered_json& data, const MeasurementSummary& measurement)
{
    page << "<table id=\"results\">\n<tr><th>Test</th><th>Runs</th>";
    // Two columns per side; the cells below are written in the order of test.sides, which has to
    // match.
    for (const Side& side : measurement.sides)
        page << TableHeading(side.name + " frames: median (least to most)")
             << TableHeading(side.name + " rate (95% confidence)");
    page << "<th>Comparison</th><th>Verdict</th></tr>\n";
    ordered_json comparisons = ordered_json::array(), tests = ordered_json::array();
    for (const TestSummary& test : measurement.tests) {
        // The test's own cells span its comparison rows. With three comparisons they get rowspan
        // 3: the first row holds them and the first comparison, and the next two rows only a
        // comparison and a verdict each. A test without comparisons still takes one row, so the
        // span is at least 1; in HTML a rowspan of 0 would stretch to the end of the table
        // section.
        const size_t rows = std::max<size_t>(1, test.comparisons.size());
        page << "<tr data-test=\"" << HtmlText(test.test.name) << "\"><td rowspan=\"" << rows << "\">"
             << HtmlText(test.test.heading) << "</td><td class=\"number\" rowspan=\"" << rows << "\">"
             << test.runs << "</td>";
        for (const SideSummary& side : test.sides)
            page << "<td class=\"number\" rowspan=\"" << rows << "\">"
                 << HtmlText(CountRangeText(side.counts))
                 << "</td><td class=\"number\" rowspan=\"" << rows << "\">" << HtmlText(RateText(side)) << "</td>";
        if (test.comparisons.empty())
            page << "<td>-</td><td>-</td></tr>\n";
        for (size_t c = 0; c < test.comparisons.size(); ++c) {
            const Comparison& comparison = test.comparisons[c];
            if (c > 0)
                page << "<tr>";
            page << "<td class=\"comparison\">" << HtmlText(RateShareText(comparison, comparison.ratio)) << "</td>"
                 << TableCell(VerdictText(comparison)) << "</tr>\n";
            // One flat list across the tests, since a single chart shows them together; the label
            // carries the test's name to tell them apart.
            comparisons.push_back(IntervalJson(measurement.sides, test, comparison));
        }
        // Pushed once per test in order, so the index equals the data-test number that WriteRuns
        // and WriteFrameTimes write.
        tests.push_back(TestJson(measurement.sides, test));
    }
    page << "</table>\n";
    data["comparisons"] = comparisons;
    data["tests"] = tests;
}

// Each test's change since the earlier measurement, where there is one.
void WriteChanges(std::ostream& page, const Results& results)
{
    const MeasurementSummary& measurement = results.analysis.measurement;
    bool anyChange = false;
    // A first pass looks for a change in the list, so that without one the page gets no heading
    // over an empty table.
    for (const std::optional<TestChange>& change : results.changes)
        anyChange = anyChange || change.has_value();
    if (!anyChange)
        return;
    page << "<h2>Since the earlier measurement</h2>\n<table id=\"changes\">\n";
    for (size_t t = 0; t < results.changes.size() && t < measurement.tests.size(); ++t)
        if (results.changes[t])
            for (const std::string& line : ChangeLines(*results.changes[t]))
                page << "<tr>" << TableCell(measurement.tests[t].test.name) << TableCell(line) << "</tr>\n";
    // Worked out from the changes taken together, so it belongs to no single test and its first
    // cell stays blank.
    if (const std::optional<std::string> line = MachineSpeedLine(NamedChanges(measurement, results.changes)))
        page << "<tr>" << TableCell("") << TableCell(*line) << "</tr>\n";
    page << "</table>\n";
}

// A test's rates run by run beside the machine's speed: the chart, and the
// table behind it.
void WriteRuns(std::ostream& page, const ordered_json& test, const std::vector<Side>& sides, size_t t)
{
    // The table is written from the JSON the chart uses, so both rest on the same figures.
    page << "<h3>Each side's rate run by run, and the machine's speed</h3>\n"
         << "<div class=\"chart\"><canvas data-chart=\"rates\" data-test=\"" << t << "\"></canvas></div>\n"
         << "<details><summary>the runs as a table</summary><table class=\"runs\"><tr><th>Run</th>";
    for (const Side& side : sides)
        page << TableHeading(side.name + " fps");
    // Headings come from cpus and cells from each run's probe_ms, which TestJson fills in the same
    // order.
    for (const auto& cpu : test["cpus"])
        page << "<th>CPU " << cpu.get<int>() << " blit probe, ms</th>";
    page << "</tr>\n";
    for (const auto& run : test["runs"]) {
        page << "<tr><td class=\"number\">" << run["run"].get<int>() << "</td>";
        for (const auto& fps : run["fps"])
            page << "<td class=\"number\">" << Number(fps.get<double>(), 2) << "</td>";
        for (const auto& ms : run["probe_ms"])
            page << "<td class=\"number\">" << (ms.is_null() ? "-" : Number(ms.get<double>(), 3)) << "</td>";
        page << "</tr>\n";
    }
    page << "</table></details>\n";
}

// A test's frame times: the chart, and a row per side.
void WriteFrameTimes(std::ostream& page, const TestSummary& test, const std::vector<Side>& sides, size_t t)
{
    page << "<h3>Frame times</h3>\n"
         << "<div class=\"chart\"><canvas data-chart=\"frames\" data-test=\"" << t << "\"></canvas></div>\n"
         << "<table class=\"frames\"><tr><th>Side</th><th>Frames</th><th>Median, ms</th><th>p90, ms</th>"
            "<th>p99, ms</th><th>Longest, ms</th><th>Start-up per trial, ms (median)</th></tr>\n";
    // The figures come from test.sides and the names from sides, matched by position, so sides has
    // to be at least as long.
    for (size_t s = 0; s < test.sides.size(); ++s) {
        const SideSummary& side = test.sides[s];
        page << "<tr><td class=\"side-" << s << "\">" << HtmlText(sides[s].name) << "</td>"
             << TableCell(std::to_string(side.frameTimes.frames), true)
             << TableCell(FormatMilliseconds(side.frameTimes.medianMs), true)
             << TableCell(FormatMilliseconds(side.frameTimes.p90Ms), true)
             << TableCell(FormatMilliseconds(side.frameTimes.p99Ms), true)
             << TableCell(FormatMilliseconds(side.frameTimes.maxMs), true)
             << TableCell(FormatMilliseconds(side.startupMs), true) << "</tr>\n";
    }
    page << "</table>\n";
}

void WriteMeasurement(std::ostream& page, ordered_json& data, const Results& results)
{
    const MeasurementSummary& measurement = results.analysis.measurement;
    page << "<h2>Results</h2>\n";
    WritePrecision(page, measurement);
    // Has to come before the loop below: it fills data["tests"], from which WriteRuns takes each
    // test's runs.
    WriteResultsTable(page, data, measurement);
    WriteChanges(page, results);
    // This canvas has no data-test, as its chart covers the comparisons of the whole measurement;
    // the script then passes null for the test.
    page << "<h2>How sure: each figure and its 95% interval</h2>\n"
         << "<div class=\"chart short\"><canvas data-chart=\"intervals\"></canvas></div>\n";
    for (size_t t = 0; t < measurement.tests.size(); ++t) {
        page << "<h2>" << HtmlText(measurement.tests[t].test.heading) << "</h2>\n";
        WriteRuns(page, data["tests"][t], measurement.sides, t);
        WriteFrameTimes(page, measurement.tests[t], measurement.sides, t);
    }
}

void WriteSweep(std::ostream& page, ordered_json& data, const SweepSummary& sweep)
{
    ordered_json tests = ordered_json::array();
    for (size_t t = 0; t < sweep.tests.size(); ++t) {
        const SweepTestSummary& test = sweep.tests[t];
        page << "<h2>" << HtmlText(test.test.heading) << ": frames per second as the sprites double</h2>\n"
             << "<div class=\"chart\"><canvas data-chart=\"sweep\" data-test=\"" << t << "\"></canvas></div>\n"
             << "<table class=\"sweep\"><tr><th>Sprites</th>";
        for (const Side& side : sweep.sides)
            page << TableHeading(side.name + " fps (median)");
        page << "</tr>\n";
        ordered_json points = ordered_json::array();
        for (const SweepPointSummary& point : test.points) {
            page << "<tr><td class=\"number\">" << point.sprites << "</td>";
            // Each point's rates have to lie in the order of sweep.sides, which the headings
            // follow and the script's p.fps[s] expects.
            for (const double fps : point.framesPerSecond)
                page << "<td class=\"number\">" << Number(fps, 1) << "</td>";
            page << "</tr>\n";
            points.push_back({{"sprites", point.sprites}, {"fps", point.framesPerSecond}});
        }
        // The two closing rows give at60 and at30 per side, for the same two rates at which the
        // script draws its horizontal lines.
        page << "<tr><th>at 60 fps</th>";
        for (const SweepSideSummary& side : test.sides)
            page << TableCell(CountAtRateText(side.at60), true);
        page << "</tr>\n<tr><th>at 30 fps</th>";
        for (const SweepSideSummary& side : test.sides)
            page << TableCell(CountAtRateText(side.at30), true);
        page << "</tr>\n</table>\n";
        tests.push_back({{"name", test.test.name}, {"points", points}});
    }
    // A sweep has no comparisons, but the key is set all the same, so data has the same top-level
    // names as for a measurement.
    data["comparisons"] = ordered_json::array();
    data["tests"] = tests;
}

void WriteKeyValues(std::ostream& page, const char* id, const ordered_json& json)
{
    page << "<table id=\"" << id << "\">\n";
    // Rows come in the order the keys were inserted, which ordered_json keeps. Strings are taken
    // out with get because dump would put them in quotes; other values go through dump, so the
    // number 5 prints as 5.
    for (const auto& [key, value] : json.items())
        page << "<tr>" << TableHeading(key) << TableCell(value.is_string() ? value.get<std::string>() : value.dump())
             << "</tr>\n";
    page << "</table>\n";
}

}  // namespace

std::string HtmlExport(const Results& results)
{
    const MeasurementSettings& settings = results.settings;
    // A sweep brings its own list of sides; the rest of the function works with whichever list
    // applies, held by reference without a copy.
    const std::vector<Side>& sides =
        results.analysis.sweep ? results.analysis.sweep->sides : results.analysis.measurement.sides;
    ordered_json data = {{"sides", SidesJson(sides)}};
    std::ostringstream body;
    if (results.analysis.interrupted)
        body << "<p class=\"warning\">Interrupted: the figures are those of the complete runs.</p>\n";
    if (!results.warnings.empty()) {
        body << "<ul id=\"warnings\">\n";
        for (const std::string& warning : results.warnings)
            body << "<li class=\"warning\">" << HtmlText(warning) << "</li>\n";
        body << "</ul>\n";
    }
    // Exactly one of the two runs, and either one sets both tests and comparisons in data, so the
    // script finds them in place.
    if (results.analysis.sweep)
        WriteSweep(body, data, *results.analysis.sweep);
    else
        WriteMeasurement(body, data, results);

    std::string commandLine;
    // The arguments are joined by single spaces; the first goes in without one because the string
    // is still empty.
    for (const std::string& argument : settings.commandLine)
        commandLine += (commandLine.empty() ? "" : " ") + argument;
    // Both are needed: the text uses the count, and the table takes the count and its figures.
    // With one of them absent the section is left out.
    if (results.count && results.countFigures)
        body << "<h2>Counted work</h2>\n<p>Each side's instructions per frame over "
             << FramesText(results.count->framesAsked)
             << " under callgrind, beside the runs above; " << HtmlText(XServerText(*results.count)) << ".</p>\n"
             << CountTableHtml(*results.count, *results.countFigures);
    body << "<h2>Settings</h2>\n";
    // The braces make a JSON object because each inner pair begins with a string, and its rows
    // keep this order.
    WriteKeyValues(body, "settings",
                   {{"command line", commandLine},
                    {"started", results.started},
                    {"measurement id", results.measurementId},
                    {"runs", settings.runs},
                    {"warm-up runs", settings.warmup},
                    {"seconds per trial", settings.seconds},
                    {"sprites", settings.sprites}});
    body << "<h2>Environment</h2>\n";
    body << "<table id=\"environment\">\n";
    for (const auto& [key, text] : EnvironmentRows(EnvironmentJson(results.environment)))
        body << "<tr>" << TableHeading(key) << TableCell(text) << "</tr>\n";
    body << "</table>\n";

    const std::string title = std::string("sdl-sfml-bench ") + BENCH_VERSION + ": " +
                              (results.analysis.sweep ? "a sprite sweep" : "a measurement") + " of " + results.started;
    // data is complete by now, so PageEnd can take it along with the script, which reads it as
    // pageData.
    return PageStart(title, sides) + body.str() + PageEnd(data, kPageScript);
}
