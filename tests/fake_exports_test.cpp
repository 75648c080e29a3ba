// Every export and the history, from a measurement the fake side made:
// each holds the runs that completed with the frames their trials showed,
// and says when a stop request cut the measurement short. No window opens.

#include "analyse/analysis.h"
#include "driver/session.h"
#include "export/files.h"
#include "export/json.h"
#include "fake_side.h"
#include "history/open_store.h"
#include "measure/schedule.h"
#include "report/measurement_report.h"
#include "support.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// Frames that tell the trials apart: 20 + the trial's number of them, each
// of 8, 9 or 10 ms.
FakeFrames VaryingFrames()
{
    // Trial 0 shows 20 frames of 8, 9, 10, 8... ms and trial 4 shows 24 starting at 9, so no two
    // trials of a schedule have the same count and a swapped trial shows in the count alone.
    return [](const FakeTrialCall&, int number) {
        std::vector<double> ms;
        for (int frame = 0; frame < 20 + number; ++frame)
            ms.push_back(8 + (number + frame) % 3);
        return ms;
    };
}

// Three runs of two tests on two sides make 12 trials, numbered 0 to 11; the cases' stop points
// and the report's "of 3 asked for" rest on these values.
Options ExportingOptions()
{
    Options options;
    options.plain = false;
    options.runs = 3;
    options.seconds = 0.25;
    options.tests = {TestOf(kSprites), TestOf(kStaticText)};
    options.jsonPath = "out.json";
    options.csvPath = "out.csv";
    options.markdownPath = "out.md";
    options.htmlPath = "out.html";
    options.historyPath = "history.db";
    return options;
}

MeasurementPlan PlanOf(const Options& options)
{
    MeasurementPlan plan;
    plan.tests = options.tests;
    plan.sides = options.sides;
    plan.runs = options.runs;
    plan.seconds = options.seconds;
    plan.probeTheMachine = false;
    return plan;
}

// The measurement's report, its exports and its save, as the driver makes
// them at its end; false where one failed.
bool ExportAndSave(const Options& options, const Measurement& measurement, std::string& report)
{
    std::string error;
    const std::optional<std::vector<ExportTarget>> targets = PrepareExports(ExportPathsOf(options), error);
    // The ASSERT macros return without a value, which a function returning bool cannot do, so
    // failures are recorded here and the return below keeps an empty optional or null pointer from
    // being dereferenced.
    EXPECT_TRUE(targets) << error;
    std::unique_ptr<HistoryStore> history = OpenHistoryStore(options.historyPath, error);
    EXPECT_TRUE(history) << error;
    if (!targets || !history)
        return false;
    const Analysis analysis = Analyse(measurement, nullptr);
    const MeasurementSettings settings = MeasurementSettingsOf(options);
    std::ostringstream reported;
    WriteMeasurementReport(reported, analysis.measurement, settings);
    report = reported.str();
    const Environment environment;
    const std::vector<std::string> warnings;
    const Results results{settings, environment, warnings, analysis, "2027-01-05T00:00:00Z", NewMeasurementId(), {}};
    std::ostringstream out, errors;
    const bool written = WriteExports(*targets, results, out, errors);
    EXPECT_EQ(errors.str(), "");
    // The save stands first so that it runs even where an export failed; with written on the left,
    // && would skip it.
    return SaveToHistory(history.get(), JsonExport(results), options) && written;
}

void ExpectJsonHoldsTheRuns(const nlohmann::json& json, const Measurement& measurement, const std::string& name)
{
    EXPECT_EQ(json["interrupted"], measurement.interrupted) << name;
    // The sizes are asserted before any indexing, as operator[] on a const json must not be given
    // an index that is not there.
    ASSERT_EQ(json["tests"].size(), measurement.tests.size()) << name;
    for (size_t t = 0; t < measurement.tests.size(); ++t) {
        const std::vector<RunResult>& runs = measurement.tests[t].runs;
        ASSERT_EQ(json["tests"][t]["runs"].size(), runs.size()) << name << ", test " << t;
        for (size_t r = 0; r < runs.size(); ++r)
            for (size_t side = 0; side < 2; ++side) {
                const nlohmann::json& trial = json["tests"][t]["runs"][r][measurement.sides[side].key];
                EXPECT_EQ(trial["frames"], runs[r].trials[side].frames) << name;
                // Compared exactly, so the export has to write each double with enough digits to
                // parse back to the same value.
                EXPECT_EQ(trial["frame_times_ms"].get<std::vector<double>>(), runs[r].trials[side].frameMs) << name;
            }
    }
}

// The CSV's frames field of each row, in order: a row per trial kept.
void ExpectCsvHoldsTheRuns(const std::string& csv, const Measurement& measurement, const std::string& name)
{
    const std::vector<std::string> rows = SplitLines(csv, "\r\n");
    std::vector<std::string> expected;
    // Rows are expected test by test, then by run and side, although the schedule takes both tests
    // in each run.
    for (const TestRuns& test : measurement.tests)
        for (const RunResult& run : test.runs)
            for (size_t side = 0; side < 2; ++side)
                expected.push_back(std::to_string(run.trials[side].frames));
    // One line more than the trials, for the header: 13 in the complete case, 7 where {2, 1} runs
    // are kept, the header alone where the first trial is stopped.
    ASSERT_EQ(rows.size(), 1 + expected.size()) << name;
    for (size_t row = 0; row < expected.size(); ++row) {
        std::vector<std::string> fields;
        std::istringstream line(rows[row + 1]);
        // Splits at every comma without regard to quotes, so the fields up to the frames, the
        // fifth, must hold none.
        for (std::string field; std::getline(line, field, ',');)
            fields.push_back(field);
        ASSERT_GT(fields.size(), 4u) << rows[row + 1];
        EXPECT_EQ(fields[4], expected[row]) << name << ": " << rows[row + 1];
    }
}

void ExpectHistoryHoldsTheRuns(const Measurement& measurement, const std::string& name)
{
    std::string error;
    const std::unique_ptr<HistoryStore> history = OpenHistoryStoreToRead("history.db", error);
    ASSERT_TRUE(history) << error;
    const std::vector<std::string> ids = history->MeasurementIds();
    ASSERT_EQ(ids.size(), 1u) << name;
    const std::optional<StoredRows> rows = history->Rows(ids[0]);
    ASSERT_TRUE(rows) << name;
    EXPECT_EQ(rows->measurement.interrupted, measurement.interrupted) << name;
    std::vector<int> frames, saved;
    for (const TestRuns& test : measurement.tests)
        for (const RunResult& run : test.runs)
            for (const TrialResult& trial : run.trials)
                frames.push_back(trial.frames);
    for (const TrialRow& trial : rows->trials)
        saved.push_back(trial.frames);
    // Sorted, as the order of the stored rows is not checked; the counts differ from trial to
    // trial, so a lost or doubled one still shows.
    std::sort(frames.begin(), frames.end());
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, frames) << name;
}

// A measurement whole or stopped at any moment: the report says whether it
// was cut short, and every export and the history hold its complete runs, each trial's frames as the fake showed
// them, say it was interrupted where it was, and are whole files, with
// nothing left beside them.
TEST(FakeExports, EveryExportAndTheHistoryHoldTheRunsThatCompleted)
{
    // Each run takes both tests on both sides, four trials: 0 to 3, 4 to 7, 8 to 11. A stop in
    // trial 8 loses the third run of both tests, hence {2, 2}; one in trial 6 falls in
    // static-text's second run, after sprites finished its own, hence {2, 1}.
    const struct {
        const char* name;
        int stopTrial, afterFrames;  // -1: no stop
        std::vector<size_t> runs;    // each test's, kept
    } cases[] = {
        {"complete", -1, 0, {3, 3}},
        {"stopped between runs", 8, 0, {2, 2}},
        {"stopped in a trial", 6, 5, {2, 1}},
        {"stopped in the first trial", 0, 3, {0, 0}},
    };
    for (const auto& c : cases) {
        // A fresh folder for each case, so that the history holds one measurement and the listing
        // at the end only this case's files.
        ScopedWorkDir dir({});
        // Lives to the end of the loop body: the runner from Trials() calls back into it, and its
        // destructor withdraws the stop request before the next case.
        FakeSide fake(VaryingFrames());
        if (c.stopTrial >= 0)
            fake.StopInTrial(c.stopTrial, c.afterFrames);
        const Options options = ExportingOptions();
        const Measurement measurement = RunSchedule(PlanOf(options), Placement(), {}, fake.Trials());
        ASSERT_EQ(measurement.tests.size(), c.runs.size());
        // Pins the runs kept before the exports are compared with the measurement, since a wrong
        // measurement faithfully exported would pass those checks.
        for (size_t t = 0; t < c.runs.size(); ++t)
            ASSERT_EQ(measurement.tests[t].runs.size(), c.runs[t]) << c.name;
        std::string report;
        EXPECT_TRUE(ExportAndSave(options, measurement, report)) << c.name;
        // rfind from position 0 can match only at the start, so this asks whether the report opens
        // with the line; a whole measurement reported as interrupted fails too.
        EXPECT_EQ(report.rfind("Interrupted: the figures below count only the runs that completed, of 3 asked for.\n",
                               0) == 0,
                  measurement.interrupted)
            << c.name << "\n" << report;

        ExpectJsonHoldsTheRuns(nlohmann::json::parse(ReadWholeFile("out.json")), measurement, c.name);
        ExpectCsvHoldsTheRuns(ReadWholeFile("out.csv"), measurement, c.name);
        const std::string markdown = ReadWholeFile("out.md");
        EXPECT_NE(markdown.find("| sprites | " + std::to_string(c.runs[0]) + " | "), std::string::npos) << markdown;
        EXPECT_NE(markdown.find("| static-text | " + std::to_string(c.runs[1]) + " | "), std::string::npos)
            << markdown;
        EXPECT_EQ(markdown.find("Interrupted: only the runs that completed are counted.") != std::string::npos,
                  measurement.interrupted)
            << c.name;
        const std::string html = ReadWholeFile("out.html");
        EXPECT_EQ(html.substr(html.size() - 8), "</html>\n") << c.name;
        EXPECT_EQ(html.find("Interrupted: the figures are those of the complete runs.") != std::string::npos,
                  measurement.interrupted)
            << c.name;
        ExpectHistoryHoldsTheRuns(measurement, c.name);
        // SQLite's own files beside the history aside, the exports alone.
        std::set<std::string> files = FilesIn(".");
        // erase ignores a name that is not there, so the check holds whether or not SQLite left
        // these.
        for (const char* sqliteFile : {"history.db-shm", "history.db-wal"})
            files.erase(sqliteFile);
        EXPECT_EQ(files, (std::set<std::string>{"history.db", "out.csv", "out.html", "out.json", "out.md"})) << c.name;
    }
}

}  // namespace
