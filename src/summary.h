#pragma once

// The report after repeated runs: per test the heading, the two count lines
// and the comparison line in the single-run report's shape (so that a script
// reading that report still reads this one), each with the spread and the
// interval after it, then a verdict in plain words.

#include "schedule.h"
#include "statistics.h"

#include <iosfwd>
#include <string>

struct SideSummary {
    CountSummary counts;
    FrameTimeSummary frameTimes;  // every frame of every run, pooled
};

struct TestSummary {
    int test = 0;
    int runs = 0;
    SideSummary sdl, sfml;
    RatioSummary ratio;
};

TestSummary SummariseTest(const TestResults& results);

// "40.6 ms": three significant digits, at most three decimals.
std::string FormatMilliseconds(double ms);

// "189" or, between two middle runs, "189.5".
std::string FormatMedianCount(double median);

// "SDL  displayed 189 frames (median of 5 runs, 176 to 201; frame 26.1 ms
// median, 31.0 ms p99)"
std::string CountLine(Side side, int runs, const SideSummary& summary);

// "45% to 58%": an interval of ratios as whole percentages.
std::string IntervalText(const std::pair<double, double>& interval);

// "--> SFML is 52% faster than SDL (95% confidence 45% to 58%)"
std::string RatioLine(const RatioSummary& ratio);

// "SDL drew more frames", "no clear difference: ...", ...
std::string VerdictText(const RatioSummary& ratio);
// The verdict indented under the comparison line.
std::string VerdictLine(const RatioSummary& ratio);

void WriteMeasurementReport(std::ostream& out, const Measurement& measurement, const Options& options);
