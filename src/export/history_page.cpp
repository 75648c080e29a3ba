/*
 * Builds the history page in two parallel strands: HTML goes into a string stream while the
 * numbers for the charts collect in JSON. HistoryPage lists the machines, then runs RatioChart for
 * each comparison row and CountChart for each counted row; both write a heading, a canvas and a
 * table of points, and return the chart's data. A canvas carries its row's position in the JSON
 * array, which is how the script finds it, so charts and rows have to be added in step. Points
 * refer to measurements by index, in the C++ and in the script alike.
 */
#include "export/history_page.h"

#include "export/page.h"
#include "report/change_report.h"
#include "report/count_report.h"
#include "report/wording.h"
#include "tables/sides.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <sstream>

using nlohmann::ordered_json;

namespace {

// Callers take the index modulo 5, so a sixth machine or build gets the first colour again. A
// colour added here needs that 5 changed in RatioChart and CountChart too.
constexpr const char* kMachineColours[] = {"#2f6db5", "#e07b00", "#3a9a4a", "#8e44ad", "#7f7f7f"};
constexpr const char* kRingColour = "#d62728";

// One chart per row: each machine's points at their time, the interval a
// bar through each, a red ring round a clear change; a click on a point
// shows its measurement below the chart.
const char* kHistoryScript = R"js(
(function () {
  "use strict";
  const data = pageData;
  function when(ms) { return new Date(ms).toISOString().slice(0, 16).replace("T", " "); }
  function describe(p) {
    if (p.text)
      return p.text;
    const m = data.measurements[p.measurement];
    return when(m.started_ms) + (m.label ? " (" + m.label + ")" : "") + ": " + p.percent + "%" +
      (p.low !== null ? " (95% confidence " + Math.round(p.low) + "% to " + Math.round(p.high) + "%)" : "") +
      ", version " + m.version + ", " + m.kind + ", " + m.runs + " runs of " + m.seconds + " s, " + m.sprites +
      " sprites, machine " + p.machine + (p.change ? "; " + p.change : "");
  }
  const intervalsPlugin = {
    id: "intervals",
    afterDatasetsDraw(chart) {
      const { ctx } = chart;
      chart.data.datasets.forEach((dataset, d) => {
        const meta = chart.getDatasetMeta(d);
        dataset.data.forEach((p, i) => {
          const element = meta.data[i];
          ctx.save();
          ctx.strokeStyle = dataset.borderColor;
          if (p.low !== null) {
            ctx.beginPath();
            ctx.moveTo(element.x, chart.scales.y.getPixelForValue(p.low));
            ctx.lineTo(element.x, chart.scales.y.getPixelForValue(p.high));
            ctx.stroke();
          }
          if (p.ringed) {
            ctx.strokeStyle = data.ring;
            ctx.lineWidth = 2.5;
            ctx.beginPath();
            ctx.arc(element.x, element.y, 9, 0, 2 * Math.PI);
            ctx.stroke();
          }
          ctx.restore();
        });
      });
    }
  };
  // The axis takes in every interval, not only the figures: a bar that ran
  // past the chart's edge would be cut, or drawn over the labels.
  function extent(row) {
    const values = row.series.flatMap(series => series.points.flatMap(
      p => p.low !== null ? [p[row.key], p.low, p.high] : [p[row.key]]));
    return { min: Math.min(...values) / 1.05, max: Math.max(...values) * 1.05 };
  }
  data.rows.forEach((row, r) => {
    const canvas = document.querySelector("canvas[data-row='" + r + "']");
    const reach = extent(row);
    const shown = document.getElementById("selected-" + r);
    new Chart(canvas, {
      type: "line",
      data: { datasets: row.series.map(series => ({
        label: series.name, data: series.points, borderColor: series.colour,
        backgroundColor: series.colour, pointRadius: 5, pointHoverRadius: 7,
        parsing: { xAxisKey: "started_ms", yAxisKey: row.key } })) },
      options: {
        scales: {
          x: { type: "linear", title: { display: true, text: "when (UTC)" }, ticks: { callback: v => when(v) } },
          y: { type: "logarithmic", min: reach.min, max: reach.max, title: { display: true, text: row.axis } }
        },
        plugins: { tooltip: { callbacks: { label: item => describe(item.raw) } } },
        onClick(event, elements, chart) {
          if (elements.length)
            shown.textContent = describe(chart.data.datasets[elements[0].datasetIndex].data[elements[0].index]);
        }
      },
      plugins: [intervalsPlugin]
    });
  });
})();
)js";

// "2026-12-15T10:01:00Z" as milliseconds since 1970, for the chart's axis.
long long MillisecondsOf(const std::string& started)
{
    std::tm time = {};
    std::istringstream in(started);
    in >> std::get_time(&time, "%Y-%m-%dT%H:%M:%S");
    // A time that does not parse lands at 0, the start of 1970, on the chart's axis; the table
    // still shows the text as saved.
    if (in.fail())
        return 0;
    // timegm reads the fields as UTC, where mktime would take them as local time. The format stops
    // before the trailing Z, which is left unread. "1970-01-01T00:01:00Z" gives 60 seconds, so
    // 60000.
    return static_cast<long long>(timegm(&time)) * 1000;
}

// A chart's heading, its canvas (the page data's row r), the line a click
// fills, and the start of its points' table, whose series are numbered in
// a column of that name and whose figures are named so.
void WriteChartStart(std::ostream& body, size_t r, const std::string& label, const char* series, const char* figure)
{
    // The table and its details element stay open here: the caller adds the point rows and closes
    // both. The data-row attribute and the "selected-" id are what the script looks up, so they
    // change together with it. The two column names go in as they are, without HtmlText, so they
    // have to be valid in HTML already.
    body << "<h2>" << HtmlText(label) << "</h2>\n<div class=\"chart\"><canvas data-row=\"" << r
         << "\"></canvas></div>\n<p class=\"selected\" id=\"selected-" << r << "\"></p>\n"
         << "<details><summary>the points as a table</summary><table class=\"points\"><tr><th>When</th>"
            "<th>Label</th><th>"
         << series << "</th><th>" << figure << "</th><th>Change</th></tr>\n";
}

// One point of a chart's table, marked where it changed clearly.
void WritePointRow(std::ostream& body, bool ringed, const SavedMeasurement& m, int series, const std::string& figure,
                   const std::string& change)
{
    // The time is the saved text, not the chart's milliseconds, and a measurement without a label
    // gets an empty cell, which keeps the columns under their headings.
    body << "<tr" << (ringed ? " class=\"changed\"" : "") << ">" << TableCell(m.started)
         << TableCell(m.label.value_or("")) << TableCell(std::to_string(series)) << TableCell(figure)
         << TableCell(change) << "</tr>\n";
}

std::string ChangeText(const Change& change)
{
    // Used for both the table and the chart's data, so a point reads the same in both. Only
    // kChanged adds a word; with another verdict the percentage stands alone, and RatioChart draws
    // no ring.
    std::string text = ChangePercentText(change.percent) + " since the point before";
    if (change.verdict == ChangeVerdict::kChanged)
        text += ": changed";
    return text;
}

// Each measurement as the page's script shows a clicked point's.
ordered_json MeasurementsJson(const HistorySummary& history)
{
    // Keeps the order of history.measurements, since a point's index is used on both lists. An
    // absent label becomes null, which the script's test of m.label skips just as it does an empty
    // one.
    ordered_json measurements = ordered_json::array();
    for (const SavedMeasurement& m : history.measurements)
        measurements.push_back({{"id", m.id},
                                {"started_ms", MillisecondsOf(m.started)},
                                {"label", m.label ? ordered_json(*m.label) : ordered_json(nullptr)},
                                {"version", m.programVersion},
                                {"kind", m.kind},
                                {"runs", m.runs},
                                {"seconds", m.seconds},
                                {"sprites", m.sprites}});
    return measurements;
}

void WriteMachines(std::ostream& body, const HistorySummary& history, const std::string& path)
{
    const auto counted = [](size_t count, const std::string& noun) {
        return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
    };
    body << "<p>" << counted(history.measurements.size(), "measurement") << " on "
         << counted(history.machines.size(), "machine") << ", from " << HtmlText(path) << ". A red ring marks a clear change since the machine's "
         << "point before; click a point for its measurement.</p>\n<table id=\"machines\">\n";
    // Numbered from 1, as the series are: SeriesColour takes 1 from a series' machine to get an
    // index.
    for (size_t machine = 0; machine < history.machines.size(); ++machine)
        body << "<tr><th>machine " << machine + 1 << "</th>" << TableCell(history.machines[machine]) << "</tr>\n";
    body << "</table>\n";
}

// "machine 2", and what the sides drew through where the row has another
// series of the machine, drawn through other libraries.
std::string SeriesName(const HistoryRow& row, const HistorySeries& series)
{
    const std::string name = "machine " + std::to_string(series.machine);
    // Compares addresses to leave out the series itself, so series has to be an element of
    // row.series, not a copy: a copy would find its own original and gain the libraries in
    // brackets even where the machine has just one series.
    const bool another = std::any_of(row.series.begin(), row.series.end(), [&series](const HistorySeries& s) {
        return s.machine == series.machine && &s != &series;
    });
    return another ? name + " (" + (series.libraries.empty() ? "libraries not recorded" : series.libraries) + ")" : name;
}

// The machine's colour, the next for each other libraries it drew through.
size_t SeriesColour(const HistoryRow& row, const HistorySeries& series)
{
    // Counts the machine's series that come before this one in the row, using the two addresses as
    // a range; series must therefore be an element of row.series. For machine 2 the first series
    // gives 2 - 1 + 0 = 1 and the second 2 - 1 + 1 = 2. The result can pass the last colour, and
    // the caller wraps it.
    const auto earlier = std::count_if(&row.series.front(), &series, [&series](const HistorySeries& s) {
        return s.machine == series.machine;
    });
    return static_cast<size_t>(series.machine - 1 + earlier);
}

// A ratio's chart, number r: its table of points, and its data.
ordered_json RatioChart(std::ostream& body, const HistorySummary& history, const ordered_json& measurements,
                      size_t r)
{
    const HistoryRow& row = history.rows[r];
    const std::string label = row.test + " " + NameOfKey(row.side) + "/" + NameOfKey(row.baseline);
    WriteChartStart(body, r, label, "Machine", "Figure");
    ordered_json series = ordered_json::array();
    for (const HistorySeries& s : row.series) {
        ordered_json points = ordered_json::array();
        for (const HistoryPoint& point : s.points) {
            const SavedMeasurement& m = history.measurements[point.measurement];
            // The first test guards the second: a point may have no change, and then it is not
            // ringed and its change cell is empty.
            const bool ringed = point.change && point.change->verdict == ChangeVerdict::kChanged;
            std::string figure = std::to_string(point.percent) + "%";
            if (point.interval)
                figure += " (" + IntervalText(*point.interval) + ")";
            WritePointRow(body, ringed, m, s.machine, figure, point.change ? ChangeText(*point.change) : "");
            // The interval is held as ratios and the figure as a percentage, so only the interval
            // is multiplied: 0.5 to 1.25 becomes 50 to 125. Without an interval both ends are
            // null, and the script draws no bar. started_ms is copied from the measurement's JSON,
            // which saves parsing the time again for each point.
            points.push_back(
                {{"measurement", point.measurement},
                 {"machine", s.machine},
                 {"started_ms", measurements[point.measurement]["started_ms"]},
                 {"percent", point.percent},
                 {"low", point.interval ? ordered_json(point.interval->first * 100) : ordered_json(nullptr)},
                 {"high", point.interval ? ordered_json(point.interval->second * 100) : ordered_json(nullptr)},
                 {"change", point.change ? ordered_json(ChangeText(*point.change)) : ordered_json(nullptr)},
                 {"ringed", ringed}});
        }
        series.push_back({{"machine", s.machine},
                          {"name", SeriesName(row, s)},
                          {"colour", kMachineColours[SeriesColour(row, s) % 5]},
                          {"points", points}});
    }
    body << "</table></details>\n";
    // The key names the field of each point that the script plots and scales the axis by, so it
    // has to match the name used in points above.
    return {{"label", label}, {"key", "percent"}, {"axis", label + ", %"}, {"series", series}};
}

// A point of a side's counted work, as the chart holds it.
ordered_json CountPointJson(const CountHistoryPoint& point, const SavedMeasurement& m, const ordered_json& measurements,
                            int build, const std::string& figure, const std::string& change, bool ringed)
{
    // The nulls must be there: the script tests low against null, and a field left out would be
    // undefined, pass that test and spoil the axis range. The script's describe returns text as it
    // stands when a point has one; its own wording relies on a percent field that this point
    // lacks. A frame of 12,500,000 instructions is plotted as 12.5.
    return {{"measurement", point.measurement},
            {"started_ms", measurements[point.measurement]["started_ms"]},
            {"millions", point.instructionsPerFrame / 1e6},
            {"low", nullptr},
            {"high", nullptr},
            {"text", WhenText(m.started) + (m.label ? " (" + *m.label + ")" : "") + ": " + figure +
                         " instructions per frame, version " + m.programVersion + ", " + std::to_string(m.sprites) +
                         " sprites, build " + std::to_string(build) + (change.empty() ? "" : "; " + change)},
            {"ringed", ringed}};
}

// A side's counted work in a test, chart number r: its table of points, and
// its data; a count has no interval, and a red ring marks a change of at
// least the counts' noise threshold.
ordered_json CountChart(std::ostream& body, const HistorySummary& history, const ordered_json& measurements,
                      const CountHistoryRow& row, size_t r)
{
    const std::string label = row.test + " " + NameOfKey(row.side) + " instructions per frame";
    WriteChartStart(body, r, label, "Build", "Instructions per frame");
    ordered_json series = ordered_json::array();
    for (const CountHistorySeries& s : row.series) {
        ordered_json points = ordered_json::array();
        for (const CountHistoryPoint& point : s.points) {
            const SavedMeasurement& m = history.measurements[point.measurement];
            const bool ringed = point.change && point.change->changed;
            std::string change;
            if (point.change)
                change = CountChangePercentText(point.change->percent) + " since the point before" +
                         (ringed ? ": changed" : "");
            const std::string figure = InstructionsText(point.instructionsPerFrame);
            WritePointRow(body, ringed, m, s.build, figure, change);
            points.push_back(CountPointJson(point, m, measurements, s.build, figure, change, ringed));
        }
        // Builds count from 1, so build 1 takes the first colour and build 6, at 5 % 5 = 0, takes
        // it again.
        series.push_back({{"name", "build " + std::to_string(s.build)},
                          {"colour", kMachineColours[static_cast<size_t>(s.build - 1) % 5]},
                          {"points", points}});
    }
    body << "</table></details>\n";
    return {{"label", label}, {"key", "millions"}, {"axis", "millions per frame"}, {"series", series}};
}

}  // namespace

std::string HistoryPage(const HistorySummary& history, const std::string& path)
{
    // Made once and handed to each chart, which reads its points' times from it, then placed in
    // the page's data unchanged.
    const ordered_json measurements = MeasurementsJson(history);
    std::ostringstream body;
    WriteMachines(body, history, path);
    ordered_json rows = ordered_json::array();
    for (size_t r = 0; r < history.rows.size(); ++r)
        rows.push_back(RatioChart(body, history, measurements, r));
    // Each side's work per frame, one series per build counted, beside the
    // rates.
    if (!history.countKeys.empty()) {
        body << "<h2>Counted work</h2>\n<table id=\"builds\">\n";
        for (size_t build = 0; build < history.countKeys.size(); ++build)
            body << "<tr><th>build " << build + 1 << "</th>" << TableCell(history.countKeys[build]) << "</tr>\n";
        body << "</table>\n";
    }
    // rows.size() is read before the push, so it is the position the new row will take: after
    // three ratio charts the first count chart is number 3, and its canvas belongs to
    // data.rows[3].
    for (const CountHistoryRow& row : history.countRows)
        rows.push_back(CountChart(body, history, measurements, row, rows.size()));
    const ordered_json data = {{"ring", kRingColour}, {"measurements", measurements}, {"rows", rows}};
    return PageStart("sdl-sfml-bench: the history in " + path) + body.str() + PageEnd(data, kHistoryScript);
}
