#pragma once

// What every page of the program shares: its head and style, its data for
// the charts, and Chart.js (from Debian's libjs-chart.js) carried inline
// with its licence. The content security policy lets a page fetch nothing.

#include <nlohmann/json.hpp>

#include <string>

// Text made safe for an HTML element or a quoted attribute.
std::string HtmlText(const std::string& text);

// A table cell holding text; a number is set to the right.
std::string TableCell(const std::string& text, bool number = false);

// The page's start, to its heading (the title), with the body opened.
std::string PageStart(const std::string& title);

// The page's end: its data as JSON (the scripts' pageData), Chart.js, the
// shared "lines" plugin and the page's own script, which draws its charts.
std::string PageEnd(const nlohmann::ordered_json& data, const char* script);
