#pragma once

// A cell of a Markdown table, as every table export writes one: below the
// exports, so that the count's tables and the measurement's share it.

#include <string>

// A table cell's text with its pipes escaped and its markup written as text.
std::string MarkdownCell(const std::string& text);
