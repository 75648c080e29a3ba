#pragma once

// The program's commands, one file each; driver.cpp chooses among them.
// Each returns the exit status: 0; 1 where an output could not be written;
// 2 for input that cannot be used, refused in one line; 4 where
// --fail-on-regression found a regression (regression_gate.h); 128 + the signal
// that stopped it.

#include "export/files.h"
#include "measure/trial_runner.h"
#include "settings/options.h"

#include <string>
#include <vector>

// Copies one history (or a results file) into another; a line of what it
// copied.
int CopyHistoryCommand(const Options& options);

// Writes the history's page.
int ShowHistoryCommand(const Options& options, const std::vector<ExportTarget>& exports);

// The changes from one results file to another, or from one count to
// another; with --json, as JSON.
int CompareCommand(const Options& options, const std::vector<ExportTarget>& exports);

// The environment, a line per field, with each side's libraries.
int PrintEnvironmentCommand(const Options& options);

// Every selected test's work on every side, counted under callgrind, with
// the change since the last comparable count; kept in the history.
int CountCommand(const Options& options, const CountTools& tools, const std::vector<ExportTarget>& exports);

// The benchmark: the schedule of runs (or a sweep), reported, exported and
// kept in the history, with a count of the same tests beside it where
// asked (valgrind then names the Valgrind to count under); trials runs
// each trial.
int MeasureCommand(const Options& options, const std::optional<CountTools>& tools,
                   const std::vector<ExportTarget>& exports, const TrialRunner& trials);
