/*
 * Words the state of the schedule and keeps the error stream readable while trials run. The text
 * functions only build strings; the Show functions write them through a ProgressOutput that the
 * caller owns, whose err must point to a stream before anything is written. ShowProgress leaves
 * its line without a newline and sets lineShown, so whatever prints a full line calls
 * ClearProgress first, which erases that line and resets the flag.
 */
#include "report/progress.h"

#include "analyse/warnings.h"
#include "report/wording.h"
#include "tables/tests.h"

#include <cmath>
#include <ostream>

namespace {

std::string RunLabel(const TrialStep& step)
{
    return std::string(step.warmup ? "warm-up " : "run ") + std::to_string(step.run) + " of " +
           std::to_string(step.runCount);
}

}  // namespace

std::string ProgressText(const TrialStep& step, double secondsLeft)
{
    return RunLabel(step) + ": " + step.test.name + ", " +
           step.side.name + "; about " + FormatDuration(secondsLeft) + " left";
}

std::string OpenEndedProgressText(const TrialStep& step, double secondsSoFar)
{
    return "run " + std::to_string(step.run) + " (at most " + std::to_string(step.runCount) + "): " +
           step.test.name + ", " + step.side.name + "; " + FormatDuration(secondsSoFar) + " so far";
}

std::string PrecisionProgressText(const std::vector<TestRow>& tests, const std::vector<TestPrecision>& precision,
                                  double goalPercent)
{
    // The search starts from the first test, so precision must not be empty, and tests must hold
    // the same tests in the same order, as one index serves both.
    size_t widest = 0;
    for (size_t test = 0; test < precision.size(); ++test) {
        const std::optional<double>& halfWidth = precision[test].halfWidth;
        const std::optional<double>& widestSoFar = precision[widest].halfWidth;
        // A missing interval counts as wider than any number. Once the widest so far has none, the
        // condition stays false, so the first such test is kept; of two equal half-widths the
        // earlier stays too.
        if (widestSoFar && (!halfWidth || *halfWidth > *widestSoFar))
            widest = test;
    }
    const std::optional<double>& halfWidth = precision[widest].halfWidth;
    return "widest " + (halfWidth ? HalfWidthText(*halfWidth) : std::string("no interval")) + " (" +
           tests[widest].name + "; goal +-" + FormatGoalPercent(goalPercent) + "%); ";
}

double EstimateSecondsLeft(const TrialStep& step, double secondsSoFar, double budgetSeconds)
{
    const int left = step.trialCount - step.trialsDone;
    // Before the first trial there is no pace to measure, and dividing by zero trials is avoided.
    // With 4 of 10 trials done in 12 s, each took 3 s and the 6 left give 18 s.
    const double perTrial = step.trialsDone > 0 ? secondsSoFar / step.trialsDone : budgetSeconds + 1;
    return left * perTrial;
}

std::string TrialLine(const TrialStep& step, const TrialSummary& trial)
{
    std::string line = RunLabel(step) + ", " + step.test.name + ", " +
                       step.side.name + ": " + std::to_string(trial.frames) + " frames";
    // A trial without frame times has no median to show, so the line ends at the count.
    if (trial.frameTimes.frames > 0)
        line += ", median frame " + FormatMilliseconds(trial.frameTimes.medianMs);
    return line;
}

void ShowProgress(ProgressOutput& output, const TrialStep& step)
{
    if (!output.showLine)
        return;
    const double soFar = std::chrono::duration<double>(std::chrono::steady_clock::now() - output.started).count();
    // Warm-up steps show the time left even when the measured runs are open-ended.
    const std::string text = output.openEnded && !step.warmup
                                 ? OpenEndedProgressText(step, soFar)
                                 : ProgressText(step, EstimateSecondsLeft(step, soFar, output.budgetSeconds));
    // Back to the start of the line, the new text, and the rest of the old
    // one erased.
    *output.err << '\r' << output.context << text << "\033[K" << std::flush;
    output.lineShown = true;
}

void ShowTrial(ProgressOutput& output, const TrialStep& step, const TrialSummary& trial)
{
    if (!output.verbose)
        return;
    ClearProgress(output);
    *output.err << TrialLine(step, trial) << std::endl;
}

void ClearProgress(ProgressOutput& output)
{
    // Without a line to remove nothing is written, so a stream that never had a progress line
    // receives no escape sequence.
    if (!output.lineShown)
        return;
    *output.err << "\r\033[K" << std::flush;
    output.lineShown = false;
}

void ShowWarning(ProgressOutput& output, const std::string& warning)
{
    ClearProgress(output);
    *output.err << warning << std::endl;
}

void ShowLibraryMessages(ProgressOutput& output, const std::string& source, bool failed, const std::string& written)
{
    if (written.empty())
        return;
    if (failed) {
        // Cleared before the raw text, which would otherwise start at the end of the progress
        // line.
        ClearProgress(output);
        *output.err << written;
        // Text that stops in mid-line gets a newline, so the next output starts on its own line.
        // back() is valid here because empty text returned above.
        if (written.back() != '\n')
            *output.err << '\n';
        *output.err << std::flush;
        return;
    }
    for (const std::string& line : LibraryMessageLines(written)) {
        // Verbose takes precedence: a line that reports a failure is then printed once, with its
        // source, and not a second time as written.
        if (output.verbose) {
            ClearProgress(output);
            *output.err << "    " << source << " wrote: " << line << std::endl;
        } else if (SaysSomethingFailed(line)) {
            ClearProgress(output);
            *output.err << line << std::endl;
        }
    }
}
