#pragma once

// A count of work (--count instructions) in the table exports: CSV, a row
// per test and side; Markdown, a table per count; and one self-contained
// HTML page, the table and a chart of each side's work per frame against
// the first side's. Each a function of the count and its figures.

#include "analyse/count_figures.h"

#include <string>

// test,side,frames,instructions,instructions_per_frame,share_of_first: a
// failed count's figures empty, the first side's share empty.
std::string CountCsv(const Count& count, const std::vector<CountedTestFigures>& figures);

std::string CountMarkdown(const Count& count, const std::vector<CountedTestFigures>& figures);

// The count's table as HTML (table id "counts"), each side's instructions
// per frame and each other side's share of the first side's.
std::string CountTableHtml(const Count& count, const std::vector<CountedTestFigures>& figures);

std::string CountHtml(const Count& count, const std::vector<CountedTestFigures>& figures, const std::string& started);
