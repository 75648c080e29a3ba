/*
 * Writes the report of a timed measurement from figures that were summarised beforehand. Most
 * functions build one line or phrase each, and WriteMeasurementReport fixes their order: notes on
 * the whole measurement, then a block per test, then the machine's speed once. Functions that
 * return an optional leave it empty where there is nothing to say, and the writer then skips the
 * line. The summaries, precision results and changes are matched by test index, so their order
 * must agree.
 */
#include "report/measurement_report.h"

#include "report/change_report.h"
#include "report/plain_report.h"
#include "report/wording.h"
#include "tables/tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <ostream>
#include <sstream>

std::string CountLine(const Side& side, const std::vector<Side>& sides, int runs, const SideSummary& summary)
{
    std::string line = DisplayedLabel(side, sides);
    line += FormatMedianCount(summary.counts.median) + " frames (median of " + std::to_string(runs) +
            (runs == 1 ? " run, " : " runs, ") +
            std::to_string(summary.counts.min) + " to " + std::to_string(summary.counts.max) + "; ";
    // Without a shown frame there are no frame times to take a median or p99 of, so the line
    // closes early. Both endings supply the bracket opened above.
    if (summary.frameTimes.frames == 0)
        return line + "no frame shown)";
    return line + "frame " + FormatMilliseconds(summary.frameTimes.medianMs) + " median, " +
           FormatMilliseconds(summary.frameTimes.p99Ms) + " p99)";
}

namespace {

// How many times as fast the faster side is: "5.0", "1.25", "12".
std::string TimesText(double times)
{
    std::ostringstream text;
    // Fewer decimals as the number grows: 1.25 keeps two, 5.0 one and 12 none.
    text << std::fixed << std::setprecision(times < 2 ? 2 : times < 10 ? 1 : 0) << times;
    return text.str();
}

}  // namespace

// Shared by RatioLine and SteadyLine, which pass different ratios of the same comparison. The
// ratio is therefore a parameter, and comparison.ratio must not be read in here.
std::string RateShareText(const Comparison& comparison, const RatioSummary& ratio)
{
    const std::string side = comparison.side.name;
    const std::string baseline = comparison.baseline.name;
    // Without a percentage there is no rate to put in words, and RatioText supplies the whole
    // phrase.
    if (!ratio.percent)
        return RatioText(comparison, ratio.percent);
    const long long percent = *ratio.percent;
    const std::string share = side + " draws " + std::to_string(percent) + "% of " + baseline + "'s frame rate";
    std::string interval;
    // A missing interval is stated, so that the bare percentage is not taken for one with a known
    // margin.
    if (!ratio.interval)
        interval = " (no confidence interval)";
    else
        interval = " (95% confidence " + IntervalText(*ratio.interval) + ")";
    // Which side is faster is said only where the interval leaves no doubt;
    // the verdict line says when it does.
    const bool clear = !ratio.interval || ratio.interval->first > 1 || ratio.interval->second < 1;
    // At 100 neither side is faster, and at 0 the division below would fail. Without an interval
    // the faster side is still named, on the percentage alone.
    if (percent == 0 || percent == 100 || !clear)
        return share + interval;
    // The factor is turned so that it is above 1 and belongs to the faster side: 500% makes the
    // side 5.0 times as fast, while 80% makes the baseline 100 / 80 = 1.25 times as fast.
    const double times = percent > 100 ? percent / 100.0 : 100.0 / static_cast<double>(percent);
    return share + interval + ": " + (percent > 100 ? side : baseline) + " is " + TimesText(times) + " times as fast";
}

std::string RatioLine(const Comparison& comparison)
{
    return "--> " + RateShareText(comparison, comparison.ratio);
}

std::string VerdictLine(const Comparison& comparison)
{
    return "    " + VerdictText(comparison);
}

// Lists each side once per test, in the order of sides, which test.sides must share.
std::string StartupLine(const std::vector<Side>& sides, const TestSummary& test)
{
    std::string line = "    start-up: ";
    for (size_t side = 0; side < sides.size(); ++side)
        line += std::string(side ? ", " : "") + sides[side].name + " " + FormatMilliseconds(test.sides[side].startupMs);
    return line + " (median per trial)";
}

std::string SteadyLine(const Comparison& comparison)
{
    return "    after start-up: " + RateShareText(comparison, comparison.steadyRatio);
}

// Where the interval's width comes from, where more than the runs alone
// gave it.
std::optional<std::string> IntervalSourceLine(const Comparison& comparison)
{
    const RatioSummary& ratio = comparison.ratio;
    const std::string blocks = "blocks of " + std::to_string(RunsPerBlock(ratio.comparableRuns)) + " runs";
    // Plain runs are the ordinary case and give no line. The switch has no default, so a compiler
    // can point out a basis added later; until it is handled it gives no line either.
    switch (ratio.basis) {
    case ErrorBasis::kRuns: break;
    case ErrorBasis::kBlocks:
        // Pooling over a single row is no pooling, so that case is worded as this measurement's
        // own blocks.
        if (ratio.pooledRows < 2)
            return "    interval from this measurement's " + blocks;
        return "    interval from this measurement's " + blocks + ", how far they scatter pooled over " +
               std::to_string(ratio.pooledRows) + " tests";
    // Both spread cases read ratio.spread without a check, so whoever sets one of these bases must
    // set the spread too. The square root turns the stored variance into a deviation per run.
    case ErrorBasis::kMachineSpread:
        return "    interval from the spread of " + std::to_string(ratio.spread->measurements) +
               " earlier measurements on this machine: " + SpreadText(std::sqrt(ratio.spread->runVariance)) +
               " per run";
    // Here the earlier measurements had another length, so the line names both numbers of runs:
    // the one they were made with and the one the spread was carried to.
    case ErrorBasis::kSpreadFloor:
        return "    interval from the spread of " + std::to_string(ratio.spread->measurements) +
               " earlier measurements of " + std::to_string(ratio.spread->runs) + " runs on this machine, carried to " +
               std::to_string(ratio.comparableRuns) + " by how long its states last: " +
               SpreadText(std::sqrt(ratio.spread->runVariance)) + " per run";
    }
    return std::nullopt;
}

// How the comparison's runs varied at the two levels its interval rests on.
std::optional<std::string> VariationLine(const Comparison& comparison)
{
    // The components are absent where the runs were not split into the two levels, and then the
    // line is left out.
    const std::optional<VarianceComponents>& c = comparison.ratio.components;
    if (!c)
        return std::nullopt;
    return std::string("    variation of ") + comparison.side.name + "/" + comparison.baseline.name + ": " +
           SpreadText(c->runToRun) + " run to run, " + SpreadText(c->blockToBlock) + " block to block (" +
           std::to_string(comparison.ratio.comparableRuns) + " runs in " + std::to_string(c->blocks) +
           " blocks; between blocks " + FormatRatio(c->varianceRatio) + " times the runs' variance, p " +
           FormatProbability(c->pValue) + ")";
}

// The machine's speed while the test ran, as a later measurement's change
// lines compare it.
std::optional<std::string> MachineSpeedLine(const TestSummary& test)
{
    if (test.blitProbeMs.empty())
        return std::nullopt;
    std::string line = "    machine speed: ";
    // The first CPU gets the full wording and later ones a short continuation: "CPU 0 blended a
    // window in 1.20 ms, CPU 1 in 1.31 ms". The first is recognised by its number, so a number
    // must not occur twice. snprintf bounds each piece to the buffer.
    for (const auto& [cpu, ms] : test.blitProbeMs) {
        char text[64];
        std::snprintf(text, sizeof text, cpu == test.blitProbeMs.begin()->first ? "CPU %d blended a window in %.2f ms"
                                                                               : ", CPU %d in %.2f ms",
                      cpu, ms);
        line += text;
    }
    return line + " (medians over the trials)";
}

std::string GoalText(const PrecisionGoal& goal)
{
    return "goal +-" + FormatGoalPercent(goal.percent) + "%";
}

std::string HalfWidthOrNoneText(const TestPrecision& test)
{
    return test.halfWidth ? HalfWidthText(*test.halfWidth) : std::string("no interval");
}

std::string PrecisionStateText(const PrecisionSummary& precision, TestPrecisionState state)
{
    switch (state) {
    // A met goal leaves the switch for the return at the end, which also gives the function a
    // result on each path.
    case TestPrecisionState::kMet: break;
    case TestPrecisionState::kRunCap: return "not met in " + std::to_string(precision.goal.maximumRuns) + " runs";
    case TestPrecisionState::kUnreachable: return "cannot be met: a side showed no frame in a run";
    case TestPrecisionState::kShort:
        // A test that fell short does not record why; the reason comes from how the whole
        // measurement stopped.
        return precision.stop == StopReason::kInterrupted ? "not met: interrupted" : "not met: the time cap came first";
    }
    return "met";
}

std::string PrecisionLine(const PrecisionSummary& precision, const TestPrecision& test)
{
    std::string line = "    precision: " + HalfWidthOrNoneText(test) + " (" + GoalText(precision.goal) + ": " +
                       PrecisionStateText(precision, test.state);
    // The estimate is left out where a side showed no frame, since further runs would not bring
    // the goal nearer there. Otherwise it is appended inside the bracket, which the return closes.
    if (test.runsForGoal && test.state != TestPrecisionState::kUnreachable)
        line += "; at this spread about " + std::to_string(*test.runsForGoal) + " runs would meet it, " +
                FormatDuration(test.secondsForGoal) + " more";
    return line + ")";
}

std::string PrecisionHeadline(const PrecisionSummary& precision)
{
    // The margin is said here, so that a test left at +-4.8% under a goal
    // of +-5% reads as what it is: not yet stopped.
    const std::string line = "Precision " + GoalText(precision.goal) + " (each test stops within +-" +
                             FormatGoalPercent(kStopMargin * precision.goal.percent) + "%): ";
    const std::string time = FormatDuration(precision.wallSeconds);
    // With the goal met the number of tests adds nothing, so the tally below is made only for the
    // other reasons.
    if (precision.stop == StopReason::kGoalMet)
        return line + "every test met it, in " + time + ".";
    const auto metCount = std::count_if(precision.tests.begin(), precision.tests.end(),
                                        [](const TestPrecision& t) { return t.state == TestPrecisionState::kMet; });
    const std::string met = line + std::to_string(metCount) + " of " + std::to_string(precision.tests.size()) +
                            " tests met it in " + time + "; ";
    // The goal being met has returned already and is listed only to cover each value. An
    // interruption takes the sentence after the switch.
    switch (precision.stop) {
    case StopReason::kGoalMet: break;
    case StopReason::kRunCap: return met + "the cap of " + std::to_string(precision.goal.maximumRuns) + " runs stopped the rest.";
    case StopReason::kUnreachable: return met + "the rest cannot: a side showed no frame in a run.";
    // Reads maxSeconds without a check: this stop reason may be set only when a time cap was
    // given.
    case StopReason::kTimeCap: return met + "the time cap of " + FormatDuration(*precision.goal.maxSeconds) + " stopped the rest.";
    case StopReason::kInterrupted: break;
    }
    return met + "interrupted before the rest did.";
}

std::vector<std::pair<std::string, const TestChange*>> NamedChanges(
    const MeasurementSummary& measurement, const std::vector<std::optional<TestChange>>& changes)
{
    // The pointers lead into changes, so that vector must outlive the result. A test without a
    // change stays in the list with a null pointer, and changes may be shorter than the list of
    // tests.
    std::vector<std::pair<std::string, const TestChange*>> named;
    for (size_t test = 0; test < measurement.tests.size(); ++test)
        named.emplace_back(measurement.tests[test].test.name,
                           test < changes.size() && changes[test] ? &*changes[test] : nullptr);
    return named;
}

std::string HistoryShortLine(const MeasurementSummary::HistoryShort& history)
{
    const std::string held = history.earlier == 0 ? "no earlier measurement"
                             : history.earlier == 1 ? "1 earlier measurement"
                                                    : std::to_string(history.earlier) + " earlier measurements";
    return "Intervals from this measurement alone: the history holds " + held +
           " of this kind on this machine, as long as this one; from " + std::to_string(kFewestMeasurementsForSpread) +
           " on they are drawn from the machine's spread (" + std::to_string(history.more) + " more).";
}

void WriteMeasurementReport(std::ostream& out, const MeasurementSummary& measurement,
                            const MeasurementSettings& settings,
                            const std::vector<std::optional<TestChange>>& changes)
{
    // The precision headline has its own wording for an interruption, so the general notice is
    // needed only for a measurement with a fixed number of runs.
    if (measurement.precision)
        out << PrecisionHeadline(*measurement.precision) << std::endl << std::endl;
    else if (measurement.interrupted)
        out << "Interrupted: the figures below count only the runs that completed, of " << settings.runs
            << " asked for." << std::endl
            << std::endl;
    if (measurement.historyShort)
        out << HistoryShortLine(*measurement.historyShort) << std::endl << std::endl;
    for (size_t test = 0; test < measurement.tests.size(); ++test) {
        const TestSummary& summary = measurement.tests[test];
        out << summary.test.heading << std::endl;
        // Leaves before any figure is read, since a test without runs has no medians or
        // comparisons to show. The blank line is written here because the one at the end of the
        // loop is skipped.
        if (summary.runs == 0) {
            out << "no run completed" << std::endl << std::endl;
            continue;
        }
        for (size_t side = 0; side < measurement.sides.size(); ++side)
            out << CountLine(measurement.sides[side], measurement.sides, summary.runs, summary.sides[side]) << std::endl;
        for (const Comparison& comparison : summary.comparisons) {
            out << RatioLine(comparison) << std::endl;
            out << VerdictLine(comparison) << std::endl;
            if (const std::optional<std::string> line = IntervalSourceLine(comparison))
                out << *line << std::endl;
        }
        out << StartupLine(measurement.sides, summary) << std::endl;
        // A second pass over the comparisons, so that the start-up times, which belong to the
        // test, are said once between the two groups.
        for (const Comparison& comparison : summary.comparisons)
            out << SteadyLine(comparison) << std::endl;
        if (measurement.precision)
            out << PrecisionLine(*measurement.precision, measurement.precision->tests[test]) << std::endl;
        if (settings.verbose)
            for (const Comparison& comparison : summary.comparisons)
                if (const std::optional<std::string> line = VariationLine(comparison))
                    out << *line << std::endl;
        if (settings.verbose)
            if (const std::optional<std::string> line = MachineSpeedLine(summary))
                out << *line << std::endl;
        // The changes may be missing altogether or cover fewer tests, hence the check of the size
        // before the index.
        if (test < changes.size() && changes[test])
            for (const std::string& line : ChangeLines(*changes[test]))
                out << line << std::endl;
        out << std::endl;
    }
    // This is the overload for the whole report, chosen by its argument; the one in the loop takes
    // a single test. It comes last because it sums up the changes of all tests.
    if (const std::optional<std::string> line = MachineSpeedLine(NamedChanges(measurement, changes)))
        out << *line << std::endl << std::endl;
}
