#pragma once

// The report of a count of work (--count instructions): per test, each
// side's instructions per frame and the share of the first side's work each
// other side does, then how the count was made and how long it took.

#include "analyse/count_figures.h"

#include <iosfwd>
#include <string>

// "559.24 million": instructions, to five significant digits, in millions
// (thousands below a million).
std::string InstructionsText(double instructions);

void WriteCountReport(std::ostream& out, const Count& count, const std::vector<CountedTestFigures>& figures);
