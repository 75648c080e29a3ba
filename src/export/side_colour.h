#pragma once

// The colour of the side at a place of a list of sides, on every page and
// in the results file, which scripts/plot.py draws from: its library's
// (its traits), so that a library keeps its colour from page to page; a
// build of a library listed after others of it, darker for each of them,
// so that no two sides of a list share one.

#include "tables/sides.h"

#include <string>
#include <vector>

std::string SideColour(const std::vector<Side>& sides, size_t place);
