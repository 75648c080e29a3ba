#pragma once

// The results as CSV (RFC 4180): a header row, then one row per test, run
// and side, with the frame times in milliseconds; in a sweep, one row per
// test and sprite count, with each side's frames per second.

#include "export/results.h"

#include <string>

std::string CsvExport(const Results& results);

// A field as RFC 4180 writes it: in double quotes, with its quotes doubled,
// when it holds a comma, a quote or a line break; as it is otherwise.
std::string CsvField(const std::string& text);
