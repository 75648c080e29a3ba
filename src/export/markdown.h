#pragma once

// The summary as a Markdown table, one row per test, ready to paste into an
// issue or a README.

#include "export/results.h"

#include <string>

std::string MarkdownExport(const Results& results);
