#pragma once

// What every page of the program shares: its head and style, its data for
// the charts, and Chart.js (from Debian's libjs-chart.js) carried inline
// with its licence. The content security policy lets a page fetch nothing.

#include "tables/sides.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>


// Text made safe for an HTML element or a quoted attribute. Every text a
// page shows goes through it (or TableCell and TableHeading, which use it):
// a build's folder, a label or a path may hold markup.
std::string HtmlText(const std::string& text);

// A table cell holding text; a number is set to the right.
std::string TableCell(const std::string& text, bool number = false);

// A table's heading cell holding text.
std::string TableHeading(const std::string& text);

// The page's start, to its heading (the title), with the body opened; its
// style gives class "side-<place>" the colour of the side at that place of
// sides, those its tables name.
std::string PageStart(const std::string& title, const std::vector<Side>& sides = {});

// The page's end: its data as JSON (the scripts' pageData), Chart.js, the
// shared "lines" plugin and the page's own script, which draws its charts.
std::string PageEnd(const nlohmann::ordered_json& data, const char* script);
