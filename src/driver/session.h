#pragma once

// What the commands that measure or count share: the history they keep,
// opened before anything is measured, and read where it can be read.

#include "analyse/precision.h"
#include "export/files.h"
#include "history/history_store.h"
#include "measure/environment.h"
#include "measure/plan.h"
#include "settings/options.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The history the measurement is saved to, in history. A history asked for
// (--save) that cannot be used or written is an error: one line, the
// exports discarded, false. The default one, kept without asking, is only a
// warning where it cannot be written (a read-only home), added to warnings,
// and the measurement goes on without it. Without a history asked for or
// kept by default, true and none.
bool OpenHistoryOrRefuse(const Options& options, const std::vector<ExportTarget>& exports,
                         std::unique_ptr<HistoryStore>& history, std::vector<std::string>& warnings);

// Runs read against the history, where there is one. A history that cannot
// be read is one line, the exports discarded, false.
bool ReadHistoryOrRefuse(const HistoryStore* history, const std::vector<ExportTarget>& exports,
                         const std::function<void(const HistoryStore&)>& read);

// What the options ask the schedule, or a count, to run.
MeasurementPlan MeasurementPlanOf(const Options& options);
CountPlan CountPlanOf(const Options& options);

// What the report and the exports say of the options: the command line
// stops here, and what is below is given only what it says.
MeasurementSettings MeasurementSettingsOf(const Options& options);
ExportPaths ExportPathsOf(const Options& options);

// The goal --precision asks for, if any.
std::optional<PrecisionGoal> PrecisionGoalOf(const Options& options);

// Saves the document to the history, where there is one: false, with the
// reason in one line, where it could not be saved.
bool SaveToHistory(HistoryStore* history, const std::string& document, const Options& options);

// What makes an earlier measurement in the history comparable with this one.
HistoryQuery ComparableQuery(const Options& options, const Environment& environment);

// Prints "sdl-sfml-bench: " and the error on the error stream, discards the
// exports, and returns 2: how a command refuses what it cannot use.
int Refuse(const std::vector<ExportTarget>& exports, const std::string& error);
