#pragma once

// What every page of the program shares: its head and style, its data for
// the charts, and Chart.js (from Debian's libjs-chart.js) carried inline
// with its licence. The content security policy lets a page fetch nothing.

#include <nlohmann/json.hpp>

#include <string>

// The colour of the side at each place of a measurement's list of sides, the
// scripts' palette too (scripts/plot.py): SDL's blue, SFML's orange, then
// green and purple. A page styles class "side-<place>" in it.
constexpr const char* kSideColours[] = {"#2f6db5", "#e07b00", "#3a9a4a", "#8e44ad"};
constexpr int kSideColourCount = sizeof kSideColours / sizeof kSideColours[0];

// Text made safe for an HTML element or a quoted attribute. Every text a
// page shows goes through it (or TableCell and TableHeading, which use it):
// a build's folder, a label or a path may hold markup.
std::string HtmlText(const std::string& text);

// A table cell holding text; a number is set to the right.
std::string TableCell(const std::string& text, bool number = false);

// A table's heading cell holding text.
std::string TableHeading(const std::string& text);

// The page's start, to its heading (the title), with the body opened.
std::string PageStart(const std::string& title);

// The page's end: its data as JSON (the scripts' pageData), Chart.js, the
// shared "lines" plugin and the page's own script, which draws its charts.
std::string PageEnd(const nlohmann::ordered_json& data, const char* script);
