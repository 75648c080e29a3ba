/*
 * Turns the paired runs of each test into medians, spreads and a ratio, and prints them as text.
 * WriteMeasurementReport drives the rest: for each test with completed runs it calls SummariseTest
 * once, then passes parts of that summary to the line functions. Those only format; the statistics
 * are worked out beforehand.
 */
#include "summary.h"

#include "driver.h"

#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

TestSummary SummariseTest(const TestResults& results)
{
    TestSummary summary;
    summary.test = results.test;
    summary.runs = static_cast<int>(results.runs.size());
    std::vector<int> sdlCounts, sfmlCounts;
    std::vector<double> sdlFrames, sfmlFrames;
    std::vector<std::pair<int, int>> pairs;
    // Counts stay one per run, while frame times of all runs go into one pool, so a run with more
    // frames weighs more in the median and p99. The pairs keep the two sides of a run together for
    // the ratio.
    for (const PairResult& run : results.runs) {
        sdlCounts.push_back(run.sdl.frames);
        sfmlCounts.push_back(run.sfml.frames);
        sdlFrames.insert(sdlFrames.end(), run.sdl.frameMs.begin(), run.sdl.frameMs.end());
        sfmlFrames.insert(sfmlFrames.end(), run.sfml.frameMs.begin(), run.sfml.frameMs.end());
        pairs.emplace_back(run.sdl.frames, run.sfml.frames);
    }
    summary.sdl = {SummariseCounts(sdlCounts), SummariseFrameTimes(sdlFrames)};
    summary.sfml = {SummariseCounts(sfmlCounts), SummariseFrameTimes(sfmlFrames)};
    summary.ratio = SummariseRatios(pairs);
    return summary;
}

std::string FormatMilliseconds(double ms)
{
    // Fewer decimals as the value grows: 123.4 gives "123 ms", 26.14 gives "26.1 ms", 0.4567 gives
    // "0.457 ms".
    const int decimals = ms >= 100 ? 0 : ms >= 10 ? 1 : ms >= 1 ? 2 : 3;
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << ms << " ms";
    return text.str();
}

// Expects a median of whole counts, which is either whole or halfway between two of them, so the
// only fraction to print is .5.
std::string FormatMedianCount(double median)
{
    const double whole = std::floor(median);
    std::string text = std::to_string(static_cast<long long>(whole));
    if (median != whole)
        text += ".5";
    return text;
}

std::string CountLine(Side side, int runs, const SideSummary& summary)
{
    std::string line = side == Side::kSDL ? "SDL  displayed " : "SFML displayed ";
    line += FormatMedianCount(summary.counts.median) + " frames (median of " + std::to_string(runs) +
            (runs == 1 ? " run, " : " runs, ") +
            std::to_string(summary.counts.min) + " to " + std::to_string(summary.counts.max) + "; ";
    // Without frames there are no times to report, so the bracket is closed here.
    if (summary.frameTimes.frames == 0)
        return line + "no frame shown)";
    return line + "frame " + FormatMilliseconds(summary.frameTimes.medianMs) + " median, " +
           FormatMilliseconds(summary.frameTimes.p99Ms) + " p99)";
}

std::string RatioLine(const RatioSummary& ratio)
{
    // With no ratio to state, the wording for two zero counts is borrowed from ComparisonLine.
    if (!ratio.percent)
        return ComparisonLine(0, 0);
    std::string line = "--> SFML is " + std::to_string(*ratio.percent) + "% faster than SDL (";
    if (!ratio.interval)
        return line + "no confidence interval)";
    return line + "95% confidence " + IntervalText(*ratio.interval) + ")";
}

std::string IntervalText(const std::pair<double, double>& interval)
{
    // Rounds to the nearest whole percentage: 0.452 becomes "45%".
    const auto percent = [](double r) { return std::to_string(std::llround(r * 100)) + "%"; };
    return percent(interval.first) + " to " + percent(interval.second);
}

std::string VerdictText(const RatioSummary& ratio)
{
    switch (ratio.verdict) {
    case Verdict::kSfmlDrewMore: return "SFML drew more frames";
    case Verdict::kSdlDrewMore: return "SDL drew more frames";
    case Verdict::kWithinNoise: return "no clear difference: the interval contains 100%";
    case Verdict::kNoInterval:
        // An interval can be missing for two reasons, told apart by the number of comparable runs.
        return ratio.comparableRuns < 2 ? "no verdict: an interval needs two runs in which SDL displayed frames"
                                        : "no verdict: a run in which SFML displayed no frame";
    case Verdict::kNotComparable: break;
    }
    return "no verdict: SDL displayed no frame in any run";
}

std::string VerdictLine(const RatioSummary& ratio)
{
    return "    " + VerdictText(ratio);
}

void WriteMeasurementReport(std::ostream& out, const Measurement& measurement, const Options& options)
{
    if (measurement.interrupted)
        out << "Interrupted: the figures below count only the runs that completed, of " << options.runs
            << " asked for." << std::endl
            << std::endl;
    for (const TestResults& results : measurement.tests) {
        out << TestAt(results.test).heading << std::endl;
        // Skipping a test without runs keeps SummariseTest from being given empty data.
        if (results.runs.empty()) {
            out << "no run completed" << std::endl << std::endl;
            continue;
        }
        const TestSummary summary = SummariseTest(results);
        out << CountLine(Side::kSDL, summary.runs, summary.sdl) << std::endl;
        out << CountLine(Side::kSFML, summary.runs, summary.sfml) << std::endl;
        out << RatioLine(summary.ratio) << std::endl;
        out << VerdictLine(summary.ratio) << std::endl;
        out << std::endl;
    }
}
