/*
 * Builds the text that opens and closes a self-contained HTML page, and the escaped table cells
 * that go between. A caller joins PageStart, its own body markup and PageEnd in that order, since
 * the first leaves the body element open and the last closes it. Two escapings are kept apart:
 * HtmlText for text in elements and attributes, ScriptJson for the data block, where a browser
 * decodes no HTML entities.
 */
#include "export/page.h"

#include "export/json.h"

#include "export/chart_js.h"
#include "export/side_colour.h"

// One pass, a character at a time, so the ampersand that a replacement writes is not escaped
// again. Text that is already escaped would be escaped a second time and show its entities, so
// each text goes through here once. Bytes outside ASCII pass unchanged, which keeps UTF-8 whole.
std::string HtmlText(const std::string& text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

namespace {

// The class of td.number is the one TableCell writes for a number; tabular figures share one
// width, so digits set to the right line up. A chart's box needs its height here, because kPrelude
// turns off the kept aspect ratio.
const char* kStyle = R"css(
body { font: 15px/1.45 system-ui, sans-serif; margin: 2em auto; max-width: 72em; padding: 0 1em; color: #222; }
h1 { font-size: 1.5em; } h2 { font-size: 1.2em; margin-top: 2em; } h3 { font-size: 1.05em; }
table { border-collapse: collapse; margin: 0.5em 0 1em; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
.warning { color: #a33; }
.chart { position: relative; height: 22em; margin: 1em 0; }
.chart.short { height: 14em; }
details { margin: 0.5em 0 1.5em; }
)css";

// Each place's colour, for the tables' side names.
std::string SideColourStyle(const std::vector<Side>& sides)
{
    // The class number is the place in the list, from 0: two sides give .side-0 and .side-1.
    // Markup that uses these classes must count in the same list; an empty list adds no rules.
    std::string style;
    for (size_t place = 0; place < sides.size(); ++place)
        style += ".side-" + std::to_string(place) + " { color: " + SideColour(sides, place) + "; }\n";
    return style;
}

// The Chart.js licence, as Debian's libjs-chart.js gives it.
const char* kChartJsLicence = R"txt(Chart.js v3.9.1, https://www.chartjs.org, (c) 2014-2022 Chart.js Contributors.
Released under the MIT License (Expat):
Permission is hereby granted, free of charge, to any person obtaining a copy of this software and
associated documentation files (the "Software"), to deal in the Software without restriction,
including without limitation the rights to use, copy, modify, merge, publish, distribute,
sublicense, and/or sell copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:
The above copyright notice and this permission notice shall be included in all copies or
substantial portions of the Software.
THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT
NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND
NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM,
DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT
OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.)txt";

// Shared by every page's script: lines at given values over a chart, and
// charts drawn at once, to the size of their box.
const char* kPrelude = R"js(
  // Vertical or horizontal lines at given values, labelled, over a chart.
  const linesPlugin = {
    id: "lines",
    afterDatasetsDraw(chart, args, options) {
      const { ctx, chartArea } = chart;
      for (const line of options.lines || []) {
        const scale = chart.scales[line.axis];
        const at = scale.getPixelForValue(line.value);
        ctx.save();
        ctx.strokeStyle = line.colour || "#666";
        ctx.fillStyle = line.colour || "#666";
        ctx.setLineDash(line.dash || [6, 4]);
        ctx.beginPath();
        if (line.axis === "x") {
          ctx.moveTo(at, chartArea.top); ctx.lineTo(at, chartArea.bottom);
        } else {
          ctx.moveTo(chartArea.left, at); ctx.lineTo(chartArea.right, at);
        }
        ctx.stroke();
        ctx.font = "11px sans-serif";
        if (line.axis === "x")
          ctx.fillText(line.label, at + 3, chartArea.top + 12 + 13 * (line.row || 0));
        else
          ctx.fillText(line.label, chartArea.left + 4, at - 3);
        ctx.restore();
      }
    }
  };
  Chart.register(linesPlugin);
  // A logarithmic axis labels each tick it draws, not only those at 1, 2 and
  // 5 times a power of ten: over less than a factor of ten, those leave one
  // label or none to read a figure by. Its two ends go unlabelled where two
  // ticks between them are, whose round figures they would crowd.
  Chart.defaults.scales.logarithmic.ticks.callback = (value, index, ticks) =>
    ticks.length > 3 && (index === 0 || index === ticks.length - 1) ? "" : String(Number(value.toPrecision(3)));
  Chart.defaults.animation = false;
  Chart.defaults.maintainAspectRatio = false;
)js";

// The page's data for its charts, as JSON that holds no markup at all: a
// "</script>" in a name would close the element, and a "<!--" would keep
// the element's real end from closing it. JSON writes those characters only
// inside strings, where their escapes read back as the same text.
std::string ScriptJson(const nlohmann::ordered_json& json)
{
    std::string safe;
    for (const char c : JsonText(json)) {
        switch (c) {
        case '<': safe += "\\u003c"; break;
        case '>': safe += "\\u003e"; break;
        case '&': safe += "\\u0026"; break;
        default: safe += c;
        }
    }
    return safe;
}

}  // namespace

// The flag picks only the class. The text is escaped but not formatted, so a figure must come in
// as it should be read.
std::string TableCell(const std::string& text, bool number)
{
    return std::string(number ? "<td class=\"number\">" : "<td>") + HtmlText(text) + "</td>";
}

std::string TableHeading(const std::string& text)
{
    return "<th>" + HtmlText(text) + "</th>";
}

std::string PageStart(const std::string& title, const std::vector<Side>& sides)
{
    // The policy has to allow inline script and style, as the page carries both in itself.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           // Nothing is fetched: the page opens the same offline.
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'unsafe-inline'; "
           "style-src 'unsafe-inline'; img-src data:\">\n<title>" +
           HtmlText(title) + "</title>\n<style>" + kStyle + SideColourStyle(sides) + "</style>\n</head>\n<body>\n<h1>" + HtmlText(title) +
           "</h1>\n";
}

// The order matters, as scripts run where the parser meets them: the data element must exist
// before getElementById looks for it, and Chart.js must have run before kPrelude registers its
// plugin and the page's script draws. pageData and linesPlugin are top-level constants, so the
// page's script can read them but must not declare those names again. That script goes in as
// written: it must not be null or hold a closing script tag.
std::string PageEnd(const nlohmann::ordered_json& data, const char* script)
{
    return "<script type=\"application/json\" id=\"page-data\">" + ScriptJson(data) + "</script>\n<!--\n" +
           kChartJsLicence + "\n-->\n<script>" + kChartJs + "</script>\n<script>\n" +
           "const pageData = JSON.parse(document.getElementById(\"page-data\").textContent);\n" + kPrelude +
           "</script>\n<script>" + script + "</script>\n</body>\n</html>\n";
}
