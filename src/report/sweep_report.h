#pragma once

// The sweep's report: per test a table of frames per second at each sprite
// count, one column per side, then per side the slope of its cost and the
// sprites it holds at 60 and at 30 fps.

#include "analyse/analysis.h"

#include <iosfwd>

void WriteSweepReport(std::ostream& out, const SweepSummary& sweep);
