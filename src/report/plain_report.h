#pragma once

// The report of a single run, test by test: a count line per side, then a
// comparison line per side after the first, and an empty line.

#include "analyse/analysis.h"
#include "analyse/change.h"

#include <iosfwd>
#include <optional>
#include <string>

// "SFML is r% faster than SDL", r being the percentage; "SFML cannot
// be compared: SDL displayed no frame" when it has none.
std::string RatioText(const Comparison& comparison, const std::optional<long long>& percent);

// "--> SFML is r% faster than SDL", r being the side's count as a percentage
// of the first side's, truncated toward zero. When the first side displayed
// no frame there is nothing to compare with, and the line says so.
std::string ComparisonLine(const Comparison& comparison);

// The count lines, the comparison lines and an empty line, each flushed, of
// a test's one run; with a change since an earlier measurement (--save),
// its lines before the empty one.
void WritePlainReport(std::ostream& out, const std::vector<Side>& sides, const TestSummary& test,
                      const TestChange* change = nullptr);
