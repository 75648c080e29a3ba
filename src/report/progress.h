#pragma once

// What the error stream shows while the schedule runs: a progress line,
// rewritten between trials (never during one) while the stream is a
// terminal, and with --verbose one line per trial as it completes.

#include "analyse/analysis.h"
#include "measure/schedule.h"

#include <chrono>
#include <iosfwd>
#include <string>

// "run 2 of 5: sprites, SFML; about 1 min 10 s left"
std::string ProgressText(const TrialStep& step, double secondsLeft);

// "run 7 (at most 200): sprites, SFML; 1 min 5 s so far": for a schedule
// that runs until a precision goal is met.
std::string OpenEndedProgressText(const TrialStep& step, double secondsSoFar);

// "widest +-12.3% (sprites; goal +-5%); ": the test whose interval is widest,
// one without an interval first, given the tests and where each
// stands.
std::string PrecisionProgressText(const std::vector<TestRow>& tests, const std::vector<TestPrecision>& precision,
                                  double goalPercent);

// The time the rest of the schedule should take: the trials left at the
// pace of those done, or at the budget plus a second of set-up before any.
double EstimateSecondsLeft(const TrialStep& step, double secondsSoFar, double budgetSeconds);

// "run 2 of 5, sprites, SFML: 123 frames, median frame 40.6 ms"
std::string TrialLine(const TrialStep& step, const TrialSummary& trial);

struct ProgressOutput {
    std::ostream* err = nullptr;
    bool showLine = false;  // the progress line, for a terminal
    bool verbose = false;   // the line per trial
    bool openEnded = false;  // the measured runs go on until a goal is met: the time so far, not the time left
    double budgetSeconds = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    bool lineShown = false;
    std::string context;  // put before the progress text, as "at 4000 sprites, "
};

void ShowProgress(ProgressOutput& output, const TrialStep& step);
void ShowTrial(ProgressOutput& output, const TrialStep& step, const TrialSummary& trial);
// Removes the progress line, if it is shown.
void ClearProgress(ProgressOutput& output);

// A warning on a line of its own, the progress line cleared first.
void ShowWarning(ProgressOutput& output, const std::string& warning);

// What the libraries wrote on the error stream during a trial (source: the
// side) or the environment probe: all of it as written when the trial failed
// to set up, since the reason is often there; otherwise each line that says
// something failed, as written, and with --verbose every line, once each,
// as "    SFML wrote: Setting vertical sync not supported".
void ShowLibraryMessages(ProgressOutput& output, const std::string& source, bool failed, const std::string& written);
