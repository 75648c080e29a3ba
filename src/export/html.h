#pragma once

// The results as one self-contained HTML page, to open offline or share as
// a file: the report's figures as tables, which need no script, and charts
// of the intervals, of each side's rate run by run beside the machine's
// speed, of the frame times and of a sweep, drawn by Chart.js, which the page
// carries inline with its licence. Nothing on it is fetched from elsewhere.

#include "export/results.h"

#include <string>

std::string HtmlExport(const Results& results);
