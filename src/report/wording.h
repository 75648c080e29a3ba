#pragma once

// How figures are written, wherever they appear: the reports, the progress
// lines and the Markdown export all word them the same way.

#include "analyse/analysis.h"

#include <string>
#include <vector>

// "40.6 ms": three significant digits, at most three decimals.
std::string FormatMilliseconds(double ms);

// "189" or, between two middle runs, "189.5".
std::string FormatMedianCount(double median);

// A side's frames over the runs: "19 (12 to 19)", the median and the least
// and most.
std::string CountRangeText(const CountSummary& counts);

// The columns a text takes on a terminal: each character of its UTF-8 as
// wide as the C library says in a UTF-8 locale (two for an East Asian wide
// one, none for a combining accent), whatever the program's locale; a byte
// that is not UTF-8 one. A name's bytes are not its width: "é" is two bytes
// in one column, "漢" three in two.
size_t DisplayWidth(const std::string& text);

// The text and as many spaces after it (or, right, before it) as bring it
// to the columns given, by DisplayWidth: every report lines names up so.
std::string Padded(const std::string& text, size_t columns, bool right = false);

// "SDL ": the side's name padded to the longest name among the sides, so
// that what follows it lines up from one side's line to the next.
std::string PaddedSideName(const Side& side, const std::vector<Side>& sides);

// "SDL  displayed "
std::string DisplayedLabel(const Side& side, const std::vector<Side>& sides);

// "45% to 58%": an interval of ratios as whole percentages.
std::string IntervalText(const std::pair<double, double>& interval);

// "SDL drew more frames", "no clear difference: ...", ...
std::string VerdictText(const Comparison& comparison);

// "2026-12-15 10:01": an ISO 8601 time in UTC to the minute, as the
// reports and pages name a measurement's start.
std::string WhenText(const std::string& started);

// "58 s", "1 min 10 s": a span of time, rounded up to a whole second.
std::string FormatDuration(double seconds);

// "5", "2.5": a percentage as given, without a trailing ".0".
std::string FormatGoalPercent(double percent);

// "+-4.2%": a half-width, a fraction of its figure, as a percentage.
std::string HalfWidthText(double halfWidth);

// "+-12.3%": a standard deviation of logarithms as the factor it stands for.
std::string SpreadText(double logStandardDeviation);

// "3.2": a ratio of variances, to one decimal.
std::string FormatRatio(double ratio);

// "= 0.004", "< 0.001": a p-value, as it follows "p ".
std::string FormatProbability(double p);

// "about 1873", "below 250", "above 256000"
std::string CountAtRateText(const CountAtRate& count);
