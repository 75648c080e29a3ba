#pragma once

// Where each side's counted work went, as the Markdown and the page show
// it: per test, a table of each library's work per frame side by side, one
// of the costliest functions and entry points, and one of what moved from
// build to build; and the data of the page's chart of each side's work by
// library.

#include "analyse/count_figures.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct WorkTable {
    std::string id;       // the page's table id
    std::string caption;  // "rotating-sprites: work per frame by library"
    std::vector<std::string> headings;
    std::vector<bool> numbers;  // by column: set to the right
    std::vector<std::vector<std::string>> rows;
};

// A library is a row of its own where it does at least this share of some
// side's work; the rest are one row.
constexpr double kTabledLibraryShare = 0.01;

std::vector<WorkTable> WorkTables(const Count& count, const std::vector<CountedTestFigures>& figures);

std::string WorkTableMarkdown(const WorkTable& table);
std::string WorkTableHtml(const WorkTable& table);

// Per test: its name, the sides, and per library (as the tables group them)
// its work per frame in millions on each side.
nlohmann::ordered_json WorkChartData(const Count& count, const std::vector<CountedTestFigures>& figures);
