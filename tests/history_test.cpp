// The history file on real SQLite files in a temporary directory: what a
// measurement leaves there, which earlier measurement a change is taken
// against, the change lines, files that are not a history, and programs
// that save at once or die in the middle of a save.

#include "analyse/machine_spread.h"
#include "analyse/sample.h"
#include "driver/earlier.h"
#include "driver/session.h"
#include "export/comparison.h"
#include "export/count_json.h"
#include "export/history_page.h"
#include "history/stored_rows.h"
#include "export/json.h"
#include "history/history_file.h"
#include "history/open_store.h"
#include "history/schema.h"
#include "settings/options.h"
#include "history/history_series.h"
#include "history/results_document.h"
#include "report/change_report.h"
#include "support.h"
#include "test_server.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The sprites and static text tests measured in runs of the given frame
// counts (SDL, SFML), every trial probed at the given blit times by CPU
// number.
Measurement MeasurementOf(const std::vector<std::pair<int, int>>& frames, const std::map<int, double>& blitProbeMs)
{
    Measurement measurement;
    measurement.sides = DefaultSides();
    for (const int test : {0, 3}) {
        TestRuns runs{TestSequence()[static_cast<size_t>(test)], {}};
        for (size_t r = 0; r < frames.size(); ++r)
            runs.runs.push_back(RunOf(static_cast<int>(r) + 1, frames[r].first * (test + 1), frames[r].second));
        for (RunResult& run : runs.runs)
            for (TrialResult& trial : run.trials)
                for (const auto& [cpu, ms] : blitProbeMs)
                    trial.machine.probes.push_back({cpu, 0.35, ms});
        measurement.tests.push_back(runs);
    }
    return measurement;
}

// That measurement's JSON results document, as the program saves it.
std::string Document(const std::string& id, const std::string& started, double seconds,
                     const std::vector<std::pair<int, int>>& frames, const std::map<int, double>& blitProbeMs = {},
                     const std::string& cpuModel = "Test CPU")
{
    const Measurement measurement = MeasurementOf(frames, blitProbeMs);
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = static_cast<int>(frames.size());
    settings.seconds = seconds;
    settings.tests = {TestOf(kSprites), TestOf(kStaticText)};
    Environment environment;
    environment.cpuModel = cpuModel;
    environment.kernel = "Linux 6.1";
    const std::vector<std::string> warnings;
    const Analysis analysis = Analyse(measurement, nullptr);
    return JsonExport({settings, environment, warnings, analysis, started, id, {}});
}

HistoryQuery QueryOf(const std::string& document)
{
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(document);
    HistoryQuery query;
    query.machineKey = MachineKey(json["environment"]);
    query.seconds = json["settings"]["seconds"];
    query.sprites = json["settings"]["sprites"];
    query.allocator = json["environment"]["allocator"];
    return query;
}

const std::vector<std::pair<int, int>> kThreeRuns = {{120, 80}, {131, 75}, {110, 90}};

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/history-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory = name;
        path = directory + "/history.db";
    }
    void TearDown() override { fs::remove_all(directory); }

    HistoryFile OpenHistory()
    {
        std::string error;
        std::optional<HistoryFile> history = HistoryFile::Open(path, error);
        if (!history)
            throw std::runtime_error(error);
        return std::move(*history);
    }

    std::string directory, path;
};

// The history in each store: an SQLite file, and a database on the
// suite's own PostgreSQL server.
enum class StoreKind { kFile, kServer };

void PrintTo(StoreKind kind, std::ostream* out)
{
    *out << (kind == StoreKind::kFile ? "a file" : "a server");
}

class Stores : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/history-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        directory = name;
        location = GetParam() == StoreKind::kFile ? directory + "/history.db" : NewDatabase();
    }
    void TearDown() override { fs::remove_all(directory); }

    std::unique_ptr<HistoryStore> OpenStore() const
    {
        std::string error;
        std::unique_ptr<HistoryStore> history = OpenHistoryStore(location, error);
        if (!history)
            throw std::runtime_error(error);
        return history;
    }

    std::string directory, location;
};

INSTANTIATE_TEST_SUITE_P(InEach, Stores, ::testing::Values(StoreKind::kFile, StoreKind::kServer),
                         [](const ::testing::TestParamInfo<StoreKind>& info) {
                             return info.param == StoreKind::kFile ? "File" : "Server";
                         });

// Everything a measurement holds lands in the history: the measurement's
// own row, every trial, every ratio with its interval; saving it twice
// keeps it once.
TEST_P(Stores, AMeasurementIsSavedWholeAndOnce)
{
    const std::unique_ptr<HistoryStore> history = OpenStore();
    const std::string document = Document("a1", "2026-12-15T10:01:00Z", 0.5, kThreeRuns);
    std::string error;
    ASSERT_TRUE(history->Save(document, std::string("nightly"), error)) << error;
    ASSERT_TRUE(history->Save(document, std::string("nightly"), error)) << error;
    EXPECT_EQ(history->MeasurementIds(), std::vector<std::string>{"a1"}) << "saved once";

    const nlohmann::json json = nlohmann::json::parse(document);
    const std::optional<StoredRows> rows = OpenStore()->Rows("a1");
    ASSERT_TRUE(rows);
    const MeasurementRow& m = rows->measurement;
    EXPECT_EQ(m.started, "2026-12-15T10:01:00Z");
    EXPECT_EQ(m.programVersion, BENCH_VERSION);
    EXPECT_EQ(m.label, std::optional<std::string>("nightly"));
    EXPECT_EQ(m.machineKey,
              "cpu_model=Test CPU; gl_renderer=; sdl_version=; sdl_ttf_version=; sdl_gfx_version=; sfml_version=; "
              "kernel=Linux 6.1");
    EXPECT_EQ(m.kind, "runs");
    EXPECT_EQ(m.seconds, 0.5);
    EXPECT_EQ(m.sprites, 2000);
    EXPECT_EQ(m.warmup, 0);
    EXPECT_EQ(m.sides, "sdl,sfml");
    EXPECT_EQ(m.allocator, json["environment"]["allocator"]);
    EXPECT_FALSE(m.interrupted);
    // The document without its frame times, which are each kept once, in
    // their trial's row below.
    nlohmann::json withoutFrameTimes = json;
    for (nlohmann::json& test : withoutFrameTimes["tests"])
        for (nlohmann::json& run : test["runs"])
            for (const char* side : {"sdl", "sfml"})
                run[side].erase("frame_times_ms");
    EXPECT_EQ(nlohmann::json::parse(m.document), withoutFrameTimes);
    EXPECT_EQ(m.document.find('\n'), std::string::npos) << "kept unindented";

    ASSERT_EQ(rows->trials.size(), 2u * 3 * 2);
    auto trial = rows->trials.begin();
    for (const nlohmann::json& test : json["tests"])
        for (const nlohmann::json& run : test["runs"])
            for (const char* side : {"sdl", "sfml"}) {
                const nlohmann::json& saved = run[side];
                EXPECT_EQ(trial->test, test["name"]);
                EXPECT_EQ(trial->sprites, 2000);
                EXPECT_EQ(trial->run, run["run"]);
                EXPECT_EQ(trial->side, side);
                EXPECT_EQ(trial->frames, saved["frames"]);
                EXPECT_EQ(trial->framesShown, static_cast<int>(saved["frame_times_ms"].size()));
                EXPECT_EQ(trial->seconds, saved["seconds"].get<double>());
                EXPECT_EQ(nlohmann::json::parse(trial->frameMs), saved["frame_times_ms"]);
                ++trial;
            }

    ASSERT_EQ(rows->ratios.size(), 2u);
    auto ratio = rows->ratios.begin();
    for (const nlohmann::json& test : json["tests"]) {
        const nlohmann::json& comparison = test["summary"]["comparisons"][0];
        EXPECT_EQ(ratio->test, test["name"]);
        EXPECT_EQ(ratio->side, "sfml");
        EXPECT_EQ(ratio->baseline, "sdl");
        EXPECT_EQ(ratio->runs, 3);
        EXPECT_EQ(ratio->percent, comparison["ratio"]["percent"].get<long long>());
        EXPECT_EQ(ratio->low, comparison["ratio"]["interval"]["low"].get<double>());
        EXPECT_EQ(ratio->high, comparison["ratio"]["interval"]["high"].get<double>());
        EXPECT_EQ(ratio->degreesOfFreedom, comparison["ratio"]["interval"]["degrees_of_freedom"].get<double>());
        EXPECT_EQ(ratio->verdict, comparison["verdict"]);
        ++ratio;
    }
}

// The tables as the last release made them, in a file (marked by its
// application_id and user_version) and on a server (marked by a table).
const char* const kLastReleasesFile = R"sql(
CREATE TABLE measurements (id TEXT PRIMARY KEY, started TEXT NOT NULL, program_version TEXT NOT NULL, label TEXT,
    machine_key TEXT NOT NULL, kind TEXT NOT NULL, seconds REAL NOT NULL, sprites INTEGER NOT NULL,
    warmup INTEGER NOT NULL, sides TEXT NOT NULL, allocator TEXT NOT NULL, interrupted INTEGER NOT NULL,
    document TEXT NOT NULL);
CREATE INDEX measurements_by_machine ON measurements (machine_key, started);
CREATE TABLE trials (measurement_id TEXT NOT NULL REFERENCES measurements (id) ON DELETE CASCADE,
    test TEXT NOT NULL, sprites INTEGER NOT NULL, run INTEGER NOT NULL, side TEXT NOT NULL, frames INTEGER NOT NULL,
    frames_shown INTEGER NOT NULL, seconds REAL NOT NULL, wall_seconds REAL, frame_ms BLOB NOT NULL,
    PRIMARY KEY (measurement_id, test, sprites, run, side));
CREATE TABLE ratios (measurement_id TEXT NOT NULL REFERENCES measurements (id) ON DELETE CASCADE,
    test TEXT NOT NULL, side TEXT NOT NULL, baseline TEXT NOT NULL, runs INTEGER NOT NULL, percent INTEGER,
    low REAL, high REAL, degrees_of_freedom REAL, verdict TEXT NOT NULL, PRIMARY KEY (measurement_id, test, side));
PRAGMA application_id = 1397966402;
PRAGMA user_version = 2;
)sql";
const char* const kLastReleasesServer = R"sql(
CREATE TABLE sdl_sfml_bench_history (application_id INTEGER NOT NULL, schema_version INTEGER NOT NULL);
INSERT INTO sdl_sfml_bench_history VALUES (1397966402, 1);
CREATE TABLE measurements (id TEXT PRIMARY KEY, started TEXT NOT NULL, program_version TEXT NOT NULL, label TEXT,
    machine_key TEXT NOT NULL, kind TEXT NOT NULL, seconds DOUBLE PRECISION NOT NULL, sprites INTEGER NOT NULL,
    warmup INTEGER NOT NULL, sides TEXT NOT NULL, allocator TEXT NOT NULL, interrupted INTEGER NOT NULL,
    document TEXT NOT NULL, seq BIGINT GENERATED ALWAYS AS IDENTITY);
CREATE INDEX measurements_by_machine ON measurements (machine_key, started);
CREATE INDEX measurements_in_order ON measurements (started, seq);
CREATE TABLE trials (measurement_id TEXT NOT NULL REFERENCES measurements (id) ON DELETE CASCADE,
    test TEXT NOT NULL, sprites INTEGER NOT NULL, run INTEGER NOT NULL, side TEXT NOT NULL, frames INTEGER NOT NULL,
    frames_shown INTEGER NOT NULL, seconds DOUBLE PRECISION NOT NULL, wall_seconds DOUBLE PRECISION,
    frame_ms TEXT NOT NULL, seq BIGINT GENERATED ALWAYS AS IDENTITY,
    PRIMARY KEY (measurement_id, test, sprites, run, side));
CREATE TABLE ratios (measurement_id TEXT NOT NULL REFERENCES measurements (id) ON DELETE CASCADE,
    test TEXT NOT NULL, side TEXT NOT NULL, baseline TEXT NOT NULL, runs INTEGER NOT NULL, percent BIGINT,
    low DOUBLE PRECISION, high DOUBLE PRECISION, degrees_of_freedom DOUBLE PRECISION, verdict TEXT NOT NULL,
    seq BIGINT GENERATED ALWAYS AS IDENTITY, PRIMARY KEY (measurement_id, test, side));
)sql";

// A row's every column, by the history's tables, as text.
template <typename Row>
std::string ColumnsText(const TableOf<Row>& table, const Row& row)
{
    const std::vector<SqlValue> values = ValuesOf(table, row);
    std::string text;
    for (size_t column = 0; column < values.size(); ++column)
        text += std::string(table.columns[column].name) + "=" +
                std::visit(
                    [](const auto& value) -> std::string {
                        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, PackedText>)
                            return value.text;
                        else if (!value)
                            return "null";
                        else
                            return nlohmann::json(*value).dump();
                    },
                    values[column]) +
                " ";
    return text;
}

std::string RowsText(const std::optional<StoredRows>& rows)
{
    if (!rows)
        return "none";
    std::string text = ColumnsText(MeasurementsTable(), rows->measurement) + "\n";
    for (const TrialRow& trial : rows->trials)
        text += ColumnsText(TrialsTable(), trial) + "\n";
    for (const RatioRow& ratio : rows->ratios)
        text += ColumnsText(RatiosTable(), ratio) + "\n";
    return text;
}

// What a measurement and the earlier one of a test give back, as text.
std::string SavedText(const SavedMeasurement& m)
{
    std::string text = m.id + " " + m.started + " " + m.kind + " " + m.label.value_or("-") + " " +
                       std::to_string(m.runs) + " " + std::to_string(m.sideLibraries.size());
    for (const SavedMeasurement::Ratio& r : m.ratios)
        text += " " + r.test + " " + r.ratio.side + "/" + r.ratio.baseline + " " + std::to_string(r.ratio.percent.value_or(-1)) +
                " " + std::to_string(r.ratio.interval.value_or(std::make_pair(0.0, 0.0)).first);
    return text;
}

std::string SavedText(const std::optional<SavedTest>& saved)
{
    if (!saved)
        return "none";
    std::string text = saved->measurementId + " " + std::to_string(saved->ratios.size()) + " " +
                       std::to_string(saved->rateIntervals.size()) + " " + std::to_string(saved->blitProbeMs.size());
    for (const auto& [side, rates] : saved->rates)
        for (const double rate : rates)
            text += " " + side + " " + std::to_string(rate);
    return text;
}

// A history that the last release made takes measurements and gives them
// back as one made now does, in each store: the program reads and writes
// the columns by the names they have always had.
TEST_P(Stores, AHistoryOfTheLastReleasesTablesTakesAndGivesMeasurementsAsOneMadeNow)
{
    const bool file = GetParam() == StoreKind::kFile;
    const std::string lastReleases = file ? directory + "/last-release.db" : NewDatabase();
    if (file)
        SQLite::Database(lastReleases, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE).exec(kLastReleasesFile);
    else
        QueryValue(lastReleases, kLastReleasesServer);
    std::string error;
    const std::unique_ptr<HistoryStore> then = OpenHistoryStore(lastReleases, error);
    ASSERT_TRUE(then) << error;
    const std::unique_ptr<HistoryStore> now = OpenStore();
    const std::string first = Document("first", "2026-12-15T10:00:00Z", 0.5, kThreeRuns, {{0, 0.47}});
    const std::string second = Document("second", "2026-12-15T11:00:00Z", 0.5, {{118, 84}, {125, 79}}, {{0, 0.5}});
    for (HistoryStore* history : {then.get(), now.get()}) {
        ASSERT_TRUE(history->Save(first, std::nullopt, error)) << error;
        ASSERT_TRUE(history->Save(second, std::string("nightly"), error)) << error;
    }
    EXPECT_EQ(then->MeasurementIds(), now->MeasurementIds());
    for (const char* id : {"first", "second"})
        EXPECT_EQ(RowsText(then->Rows(id)), RowsText(now->Rows(id))) << id;
    const std::vector<SavedMeasurement> measurementsThen = then->Measurements(), measurementsNow = now->Measurements();
    ASSERT_EQ(measurementsThen.size(), 2u);
    ASSERT_EQ(measurementsNow.size(), 2u);
    for (size_t m = 0; m < 2; ++m)
        EXPECT_EQ(SavedText(measurementsThen[m]), SavedText(measurementsNow[m]));
    for (const char* test : {"sprites", "static-text"})
        EXPECT_EQ(SavedText(then->Earlier(test, QueryOf(first))), SavedText(now->Earlier(test, QueryOf(first))));
}

// The file says what it is, and lets programs read it while another writes.
TEST_F(HistoryTest, AFileIsMarkedAsAHistoryAndKeepsAWriteAheadLog)
{
    OpenHistory();
    SQLite::Database database(path);
    EXPECT_EQ(database.execAndGet("PRAGMA user_version").getInt(), kHistoryFileSchemaVersion);
    EXPECT_EQ(database.execAndGet("PRAGMA application_id").getInt(), kHistoryApplicationId);
    EXPECT_EQ(database.execAndGet("PRAGMA journal_mode").getString(), "wal");
}

// A file written before the frame times were kept once holds each whole
// document, indented, frame times and all, and each trial's frame times as
// text (schema 1): it is read as it is, gives back what a file of today
// gives, and takes new measurements beside its own, marked as of today's
// schema in the same transaction.
TEST_F(HistoryTest, AFileOfTheEarlierLayoutIsReadAndExtended)
{
    const std::string first = Document("first", "2026-12-15T10:00:00Z", 0.5, kThreeRuns, {{0, 0.47}});
    std::string error;
    std::optional<SavedTest> asSavedNow;
    {
        HistoryFile history = OpenHistory();
        ASSERT_TRUE(history.Save(first, std::nullopt, error)) << error;
        asSavedNow = history.Earlier("static-text", QueryOf(first));
    }
    {
        SQLite::Database database(path, SQLite::OPEN_READWRITE);
        SQLite::Statement earlierLayout(database, "UPDATE measurements SET document = ?");
        earlierLayout.bind(1, nlohmann::ordered_json::parse(first).dump(2));
        ASSERT_EQ(earlierLayout.exec(), 1);
        SQLite::Statement asText(database, "UPDATE trials SET frame_ms = ? WHERE test = ? AND run = ? AND side = ?");
        const nlohmann::ordered_json firstDocument = nlohmann::ordered_json::parse(first);
        for (const nlohmann::ordered_json& test : firstDocument["tests"])
            for (const nlohmann::ordered_json& run : test["runs"])
                for (const char* side : {"sdl", "sfml"}) {
                    asText.bind(1, run[side]["frame_times_ms"].dump());
                    asText.bind(2, test["name"].get<std::string>());
                    asText.bind(3, run["run"].get<int>());
                    asText.bind(4, side);
                    ASSERT_EQ(asText.exec(), 1);
                    asText.reset();
                }
        database.exec("PRAGMA user_version = 1");
    }
    const auto frameTimesOf = [this](const std::string& id) {
        std::string error;
        const std::optional<HistoryFile> history = HistoryFile::OpenToRead(path, error);
        EXPECT_TRUE(history) << error;
        std::map<std::string, std::string> times;
        if (const std::optional<StoredRows> rows = history ? history->Rows(id) : std::nullopt)
            for (const TrialRow& trial : rows->trials)
                times[trial.test + " " + std::to_string(trial.run) + " " + trial.side] = trial.frameMs;
        return times;
    };
    const std::map<std::string, std::string> firstsTimes = frameTimesOf("first");
    ASSERT_EQ(firstsTimes.size(), 12u);
    EXPECT_EQ(firstsTimes.at("sprites 2 sfml"),
              nlohmann::ordered_json::parse(first)["tests"][0]["runs"][1]["sfml"]["frame_times_ms"].dump());
    HistoryFile history = OpenHistory();
    const std::optional<SavedTest> asSavedBefore = history.Earlier("static-text", QueryOf(first));
    ASSERT_TRUE(asSavedNow && asSavedBefore);
    EXPECT_EQ(asSavedBefore->rates, asSavedNow->rates);
    EXPECT_EQ(asSavedBefore->blitProbeMs, asSavedNow->blitProbeMs);
    EXPECT_EQ(asSavedBefore->rateIntervals.size(), asSavedNow->rateIntervals.size());
    ASSERT_EQ(asSavedBefore->ratios.size(), 1u);
    EXPECT_EQ(asSavedBefore->ratios[0].percent, asSavedNow->ratios[0].percent);

    const std::string second = Document("second", "2026-12-15T11:00:00Z", 0.5, kThreeRuns);
    ASSERT_TRUE(history.Save(second, std::nullopt, error)) << error;
    EXPECT_EQ(history.Measurements().size(), 2u);
    EXPECT_EQ(history.Newest("static-text", QueryOf(first), 5).size(), 2u);
    EXPECT_EQ(SQLite::Database(path).execAndGet("PRAGMA user_version").getInt(), kHistoryFileSchemaVersion);
    EXPECT_EQ(frameTimesOf("first"), firstsTimes) << "the text rows are read as they were";
    EXPECT_EQ(frameTimesOf("second").at("static-text 3 sdl"),
              nlohmann::ordered_json::parse(second)["tests"][1]["runs"][2]["sdl"]["frame_times_ms"].dump());
}

// A measurement of the five tests as this machine makes one with --runs 16
// --seconds 0.5: each side's frames per trial as measured, each frame's
// time about its median with the spread a trial shows, to the microsecond,
// and both probes of fifteen CPUs before every trial. Kept without asking,
// it must take at most 300 KB of the file, every frame time still in it
// (it took 385 KB with the frame times as text).
TEST_F(HistoryTest, ASixteenRunMeasurementOfTheFiveTestsTakesAtMost300KB)
{
    const int framesPerTrial[5][2] = {{11, 30}, {7, 30}, {3, 30}, {668, 255}, {380, 241}};
    std::mt19937 generator(20261218);
    std::lognormal_distribution<double> spread(0, 0.15);
    const auto toTheMicrosecond = [](double ms) { return std::round(ms * 1000) / 1000; };
    Measurement measurement;
    measurement.sides = DefaultSides();
    for (int test = 0; test < 5; ++test) {
        TestRuns runs{TestSequence()[static_cast<size_t>(test)], {}};
        for (int run = 1; run <= 16; ++run) {
            RunResult result;
            result.run = run;
            result.order = RunOrder(DefaultSides(), run);
            for (const int frames : framesPerTrial[test]) {
                TrialResult trial;
                trial.frames = frames;
                for (int frame = 0; frame < frames; ++frame)
                    trial.frameMs.push_back(toTheMicrosecond(500.0 / frames * spread(generator)));
                trial.seconds = std::accumulate(trial.frameMs.begin(), trial.frameMs.end(), 0.0) / 1000;
                trial.wallSeconds = trial.seconds + 0.04;
                for (int cpu = 0; cpu < 15; ++cpu)
                    trial.machine.probes.push_back(
                        {cpu, toTheMicrosecond(0.34 * spread(generator)), toTheMicrosecond(0.7 * spread(generator))});
                result.trials.push_back(trial);
            }
            runs.runs.push_back(result);
        }
        measurement.tests.push_back(runs);
    }
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = 16;
    settings.seconds = 0.5;
    Environment environment;
    environment.cpuModel = "Test CPU";
    const std::string document =
        JsonExport({settings, environment, {}, Analyse(measurement, nullptr), "2026-12-18T00:00:00Z", "sixteen", {}});

    OpenHistory();
    const auto schemaOnly = fs::file_size(path);
    {
        std::string error;
        HistoryFile history = OpenHistory();
        ASSERT_TRUE(history.Save(document, std::nullopt, error)) << error;
    }
    ASSERT_FALSE(fs::exists(path + "-wal")) << "the log is folded into the file when the last program closes it";
    const auto added = fs::file_size(path) - schemaOnly;
    EXPECT_LE(added, 300u * 1024) << "bytes";
    std::printf("a 16-run measurement of the five tests: %ju bytes of the file\n", static_cast<uintmax_t>(added));

    std::string error;
    const std::optional<HistoryFile> history = HistoryFile::OpenToRead(path, error);
    ASSERT_TRUE(history) << error;
    const std::optional<StoredRows> rows = history->Rows("sixteen");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->trials.size(), 160u);
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(document);
    const auto last = std::find_if(rows->trials.begin(), rows->trials.end(), [](const TrialRow& trial) {
        return trial.test == "dynamic-text" && trial.run == 16 && trial.side == "sdl";
    });
    ASSERT_NE(last, rows->trials.end());
    EXPECT_EQ(last->frameMs, json["tests"][4]["runs"][15]["sdl"]["frame_times_ms"].dump());
}

// A sweep keeps every point's trials under its sprite count, and no ratio:
// it is never the measurement a change is taken against.
TEST_P(Stores, ASweepKeepsEachPointsTrials)
{
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(
        Document("sweep", "2026-12-15T10:00:00Z", 0.5, kThreeRuns));
    const nlohmann::ordered_json runs = document["tests"][0]["runs"];
    document["settings"]["sweep"] = true;
    document["tests"] = {{{"name", "sprites"},
                          {"points", {{{"sprites", 250}, {"runs", runs}}, {{"sprites", 500}, {"runs", runs}}}}}};
    const std::unique_ptr<HistoryStore> history = OpenStore();
    std::string error;
    ASSERT_TRUE(history->Save(document.dump(), std::nullopt, error)) << error;
    const std::optional<StoredRows> rows = history->Rows("sweep");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->measurement.kind, "sweep");
    std::map<int, int> trialsByCount;
    for (const TrialRow& trial : rows->trials)
        ++trialsByCount[trial.sprites];
    EXPECT_EQ(trialsByCount, (std::map<int, int>{{250, 3 * 2}, {500, 3 * 2}}));
    EXPECT_TRUE(rows->ratios.empty());
    EXPECT_FALSE(history->Earlier("sprites", QueryOf(document.dump())));
}

// A change is taken against the newest comparable measurement of the same
// machine, or with --baseline the newest of that label; other settings and
// sweeps are not comparable.
TEST_P(Stores, TheEarlierMeasurementIsTheNewestComparableOne)
{
    const std::unique_ptr<HistoryStore> stored = OpenStore();
    HistoryStore& history = *stored;
    std::string error;
    const std::string first = Document("first", "2026-12-15T10:00:00Z", 0.5, kThreeRuns);
    ASSERT_TRUE(history.Save(first, std::string("release"), error)) << error;
    const std::string second =
        Document("second", "2026-12-15T11:00:00Z", 0.5, {{100, 90}, {100, 95}}, {{2, 0.47}, {3, 0.61}});
    ASSERT_TRUE(history.Save(second, std::nullopt, error)) << error;
    ASSERT_TRUE(history.Save(Document("longer", "2026-12-15T12:00:00Z", 1.0, kThreeRuns), std::nullopt, error));
    // Saved last but made first, as a copy of an older history brings it:
    // the newest is the newest in time, not the last saved.
    ASSERT_TRUE(history.Save(Document("copied", "2026-12-15T09:00:00Z", 0.5, kThreeRuns), std::nullopt, error))
        << error;
    HistoryQuery query = QueryOf(first);

    std::optional<SavedTest> earlier = history.Earlier("static-text", query);
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->measurementId, "second");
    EXPECT_EQ(earlier->started, "2026-12-15T11:00:00Z");
    EXPECT_FALSE(earlier->label);
    ASSERT_EQ(earlier->ratios.size(), 1u);
    EXPECT_EQ(earlier->ratios[0].side, "sfml");
    // The ratio as the measurement gave it: two runs, one degree of freedom.
    const auto ratio = nlohmann::json::parse(second)["tests"][1]["summary"]["ratio"];
    EXPECT_EQ(earlier->ratios[0].percent, ratio["percent"].get<long long>());
    ASSERT_TRUE(earlier->ratios[0].interval);
    EXPECT_DOUBLE_EQ(earlier->ratios[0].interval->first, ratio["interval"]["low"].get<double>());
    EXPECT_DOUBLE_EQ(earlier->ratios[0].interval->second, ratio["interval"]["high"].get<double>());
    EXPECT_EQ(earlier->ratios[0].degreesOfFreedom, 1) << "the earlier ratio's degrees of freedom";
    EXPECT_EQ(ratio["interval"]["degrees_of_freedom"], 1);
    ASSERT_EQ(earlier->rates.size(), 2u);
    EXPECT_EQ(earlier->rates[0].first, "sdl");
    ASSERT_EQ(earlier->rates[0].second.size(), 2u);
    // RunOf's static text trials: 400 frames over 1.01 s for SDL in each run.
    EXPECT_NEAR(earlier->rates[0].second[0], 400 / 1.01, 1e-9);
    EXPECT_EQ(earlier->blitProbeMs, (std::map<int, double>{{2, 0.47}, {3, 0.61}}));
    const auto sdlRate = nlohmann::json::parse(second)["tests"][1]["summary"]["sdl"]["rate"];
    ASSERT_EQ(earlier->rateIntervals.count("sdl"), 1u) << "the earlier side's rate interval";
    EXPECT_DOUBLE_EQ(earlier->rateIntervals["sdl"].framesPerSecond, sdlRate["fps"].get<double>());
    EXPECT_DOUBLE_EQ(earlier->rateIntervals["sdl"].interval.first, sdlRate["interval"]["low"].get<double>());
    EXPECT_DOUBLE_EQ(earlier->rateIntervals["sdl"].interval.second, sdlRate["interval"]["high"].get<double>());
    EXPECT_EQ(earlier->rateIntervals["sdl"].degreesOfFreedom, 1);

    query.baselineLabel = "release";
    earlier = history.Earlier("static-text", query);
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->measurementId, "first");
    EXPECT_EQ(earlier->label, std::optional<std::string>("release"));
    EXPECT_TRUE(earlier->blitProbeMs.empty());

    query.baselineLabel = "nobody";
    EXPECT_FALSE(history.Earlier("static-text", query));
    query.baselineLabel.reset();
    query.sprites = 4000;
    EXPECT_FALSE(history.Earlier("static-text", query));
    query = QueryOf(first);
    query.machineKey = "another machine";
    EXPECT_FALSE(history.Earlier("sprites", query));
    EXPECT_FALSE(history.Earlier("dynamic-text", QueryOf(first)));

    // A query holding builds finds only a measurement of each of them, by
    // its whole key: a stack's key is not its top library's alone.
    nlohmann::ordered_json built = nlohmann::ordered_json::parse(Document("built", "2026-12-15T13:00:00Z", 0.5, kThreeRuns));
    const std::string stack = "sdl@1.2.68-0badc0de+2.32.54-0ddba11a+3.2.10-0c0ffee0";
    built["settings"]["sides"] = {{{"name", "SDL"}, {"key", "sdl"}}, {{"name", "SFML"}, {"key", "sfml"}},
                                  {{"name", "SDL 1.2.68 (stack)"}, {"key", stack}}};
    ASSERT_TRUE(history.Save(built.dump(), std::nullopt, error)) << error;
    const struct {
        std::vector<std::string> holding;
        const char* found;  // nullptr: none
    } holdings[] = {
        {{}, "built"},
        {{stack}, "built"},
        {{"sfml", stack}, "built"},
        {{"sdl@1.2.68-0badc0de"}, nullptr},
        {{"2.32.54-0ddba11a"}, nullptr},
        {{stack, "sdl@1.2.68-0badc0de"}, nullptr},
    };
    for (const auto& c : holdings) {
        query = QueryOf(first);
        query.holding = c.holding;
        earlier = history.Earlier("static-text", query);
        EXPECT_EQ(earlier ? earlier->measurementId : "none", c.found ? c.found : "none")
            << (c.holding.empty() ? "" : c.holding.back());
    }
}

// What a side drew through is part of what it is: a measurement whose SFML
// was another library (a system upgrade, a library path) is not SFML's
// earlier figure, nor in its series, while SDL's figures there still are.
// In each store: a server gives the record's fields in its own order.
// A measurement whose environment records SDL's and SFML's libraries, SFML's
// from the file and version given.
std::string DrawnThrough(const char* id, const char* started, const char* sfmlFile, const char* version,
                         const char* sdlVersion = "1.2.15")
{
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(Document(id, started, 0.5, kThreeRuns));
    document["environment"]["libraries"] = {
        {"sdl", {{{"name", "libSDL-1.2.so.0"}, {"file", "/usr/lib/libSDL-1.2.so.0.11.4"}, {"version", sdlVersion}}}},
        {"sfml", {{{"name", "libsfml-graphics.so.2.5"}, {"file", sfmlFile}, {"version", version}}}}};
    return document.dump();
}

TEST_P(Stores, ASideThatDrewThroughOtherLibrariesIsNotComparedWithItself)
{
    const auto drawnThrough = [](const char* id, const char* started, const char* file, const char* version) {
        return DrawnThrough(id, started, file, version);
    };
    const std::unique_ptr<HistoryStore> stored = OpenStore();
    HistoryStore& history = *stored;
    std::string error;
    const std::string release = drawnThrough("release", "2026-12-15T10:00:00Z", "/usr/lib/libsfml-graphics.so.2.5.1", "2.5.1");
    const std::string upgraded = drawnThrough("upgraded", "2026-12-15T11:00:00Z", "/usr/lib/libsfml-graphics.so.2.6.2", "2.6.2");
    const std::string unrecorded = Document("unrecorded", "2026-12-15T09:00:00Z", 0.5, kThreeRuns);
    for (const std::string& document : {release, upgraded, unrecorded})
        ASSERT_TRUE(history.Save(document, std::nullopt, error)) << error;

    // The baseline swapped: SDL 1.2 by sdl12-compat, SFML as the newest.
    const std::string compat =
        DrawnThrough("compat", "2026-12-15T12:00:00Z", "/usr/lib/libsfml-graphics.so.2.6.2", "2.6.2", "1.2.68");
    const struct {
        const std::string& now;
        size_t ratios;
        std::vector<std::string> rates, otherLibraries;
    } cases[] = {
        {release, 0, {"sdl"}, {"sfml"}},     // the newest drew SFML through 2.6.2
        {upgraded, 1, {"sdl", "sfml"}, {}},  // the same libraries
        {compat, 0, {"sfml"}, {"sdl"}},      // the ratio is left out with its baseline
    };
    for (const auto& c : cases) {
        HistoryQuery query = QueryOf(c.now);
        query.sideLibraries = SideLibrariesOf(nlohmann::ordered_json::parse(c.now)["environment"]);
        const std::optional<SavedTest> earlier = history.Earlier("static-text", query);
        ASSERT_TRUE(earlier);
        EXPECT_EQ(earlier->measurementId, "upgraded");
        EXPECT_EQ(earlier->ratios.size(), c.ratios);
        std::vector<std::string> rates;
        for (const auto& [side, runs] : earlier->rates)
            rates.push_back(side);
        EXPECT_EQ(rates, c.rates);
        for (const char* side : {"sdl", "sfml"})
            EXPECT_EQ(earlier->rateIntervals.count(side), std::count(c.rates.begin(), c.rates.end(), side))
                << side << "'s rate with its interval";
        EXPECT_EQ(earlier->otherLibraries, c.otherLibraries);
    }
    SavedTest leftOut;
    leftOut.started = "2026-12-15T11:00:00Z";
    leftOut.otherLibraries = {"sfml"};
    const std::vector<std::string> lines = ChangeLines(ChangeOfTest(DefaultSides(), TestSummary(), leftOut, 2));
    EXPECT_EQ(lines, (std::vector<std::string>{"    since 2026-12-15 11:00:", "      SFML drew through other libraries then: not compared"}));

    // On the page: SFML over SDL in one series per SFML, the measurement
    // that recorded no libraries in a series of its own.
    const HistorySummary summary = SummariseHistory(history.Measurements(), 2);
    EXPECT_EQ(summary.machines.size(), 1u);
    ASSERT_FALSE(summary.rows.empty());
    const HistoryRow& row = summary.rows[0];
    ASSERT_EQ(row.series.size(), 3u);
    for (const HistorySeries& series : row.series)
        EXPECT_EQ(series.points.size(), 1u) << series.libraries;
    EXPECT_EQ(row.series[1].libraries,
              "sdl: libSDL-1.2.so.0 1.2.15 (/usr/lib/libSDL-1.2.so.0.11.4); "
              "sfml: libsfml-graphics.so.2.5 2.5.1 (/usr/lib/libsfml-graphics.so.2.5.1)");
    // Named by their libraries where the machine has more than one series,
    // each in its own colour; a row of one series is the machine's alone.
    const std::string page = HistoryPage(summary, "h.db");
    EXPECT_NE(page.find("\"name\":\"machine 1 (sdl: libSDL-1.2.so.0 1.2.15"), std::string::npos);
    EXPECT_NE(page.find("\"name\":\"machine 1 (libraries not recorded)\""), std::string::npos);
    std::set<std::string> colours;
    for (size_t at = page.find("\"colour\":\""); at != std::string::npos; at = page.find("\"colour\":\"", at + 1))
        colours.insert(page.substr(at + 10, 9));
    EXPECT_GE(colours.size(), 3u) << "three series, three colours";
    SavedMeasurement alone;
    alone.id = "alone";
    alone.kind = "runs";
    alone.machineKey = "one";
    alone.ratios.push_back({"sprites", SavedRatio{"sfml", "sdl", 50, std::nullopt, 0}});
    const std::string single = HistoryPage(SummariseHistory({alone}, 2), "h.db");
    EXPECT_NE(single.find("\"name\":\"machine 1\""), std::string::npos);
}

// The machine's spread comes from measurements of a fixed number of runs by
// the same version of the program, newest first: a single run, a
// measurement to a goal and another version's are left out, whatever
// their label; only the runs' rates are read, and each row's logs follow.
// A count of work (SDL and SFML, static text) as the program writes it.
std::string CountDocumentOf(const std::string& id, const std::string& started, unsigned long long sdl,
                            const std::string& cpuFeatures, int sprites = 2000)
{
    Count count;
    count.sides = DefaultSides();
    count.framesAsked = 5;
    count.rasteriserThreads = "2";
    count.tests.push_back({TestOf(kStaticText), {{5, sdl, "", {}}, {5, 5 * sdl, "", {}}}});
    Environment environment;
    environment.cpuModel = "Test CPU";
    environment.cpuFeatures = cpuFeatures;
    return CountJson(count, CountFigures(count), sprites, environment, started, id);
}

// A count is kept whole in each store under its own key, found newest in
// time first by that key and --sprites only, never taken for a timed
// measurement's earlier one, and copied as it is.
TEST_P(Stores, ACountIsKeptAndFoundByWhatItDependsOn)
{
    const std::unique_ptr<HistoryStore> stored = OpenStore();
    HistoryStore& history = *stored;
    std::string error;
    const std::string first = CountDocumentOf("count-1", "2026-12-19T10:00:00Z", 1000000, "sse2 avx2");
    const std::string second = CountDocumentOf("count-2", "2026-12-19T11:00:00Z", 1030000, "sse2 avx2");
    const std::string copied = CountDocumentOf("count-0", "2026-12-19T09:00:00Z", 990000, "sse2 avx2");
    const std::string otherCpu = CountDocumentOf("count-3", "2026-12-19T12:00:00Z", 700000, "sse2 avx2 avx512f");
    const std::string moreSprites = CountDocumentOf("count-4", "2026-12-19T13:00:00Z", 1100000, "sse2 avx2", 4000);
    for (const std::string* document : {&first, &second, &copied, &otherCpu, &moreSprites})
        ASSERT_TRUE(history.Save(*document, std::nullopt, error)) << error;
    ASSERT_TRUE(history.Save(Document("timed", "2026-12-19T14:00:00Z", 0.5, kThreeRuns), std::nullopt, error))
        << error;

    const nlohmann::ordered_json environment = nlohmann::ordered_json::parse(first)["environment"];
    const std::string key = CountKey(environment, BENCH_VERSION);
    EXPECT_NE(key, CountKey(nlohmann::ordered_json::parse(otherCpu)["environment"], BENCH_VERSION));
    EXPECT_NE(key, CountKey(environment, "0.0.1")) << "another version of the program";
    const std::vector<std::string> found = history.NewestCounts(key, 2000, 5);
    ASSERT_EQ(found.size(), 3u);
    const std::vector<std::string> order = {"count-2", "count-1", "count-0"};
    for (size_t i = 0; i < found.size(); ++i) {
        const nlohmann::ordered_json document = nlohmann::ordered_json::parse(found[i]);
        EXPECT_EQ(document["measurement_id"], order[i]);
        EXPECT_EQ(document["tests"], nlohmann::ordered_json::parse(i == 0 ? second : i == 1 ? first : copied)["tests"]);
    }
    EXPECT_EQ(history.NewestCounts(key, 4000, 5).size(), 1u);

    // The timed measurement's earlier one is a timed measurement, whatever
    // counts came between.
    const std::optional<SavedTest> earlier = history.Earlier("static-text", QueryOf(Document("next", "2026-12-19T15:00:00Z", 0.5, kThreeRuns)));
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->measurementId, "timed");
    std::vector<std::string> kinds;
    for (const SavedMeasurement& measurement : history.Measurements())
        kinds.push_back(measurement.kind);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "count"), 5);

    char name[] = "/tmp/history-copy.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string copyPath = std::string(name) + "/copy.db";
    std::unique_ptr<HistoryStore> copy = OpenHistoryStore(copyPath, error);
    ASSERT_TRUE(copy) << error;
    CopyCount copiedCount;
    ASSERT_TRUE(CopyHistory(history, *copy, copiedCount, error)) << error;
    EXPECT_EQ(copiedCount.added, 6);
    EXPECT_EQ(copy->NewestCounts(key, 2000, 5).size(), 3u);
    fs::remove_all(name);
}

// The history's page charts each side's counted work beside the rates: a
// series per build, a point per count, a ring (and a marked row) where the
// work changed by the counts' threshold or more since the point before.
TEST_P(Stores, ThePageChartsCountsBesideRates)
{
    const std::unique_ptr<HistoryStore> stored = OpenStore();
    HistoryStore& history = *stored;
    std::string error;
    ASSERT_TRUE(history.Save(Document("timed", "2026-12-19T09:00:00Z", 0.5, kThreeRuns), std::nullopt, error));
    const unsigned long long work[] = {1000000, 1001000, 1030000};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(history.Save(CountDocumentOf("count-" + std::to_string(i), "2026-12-19T1" + std::to_string(i) + ":00:00Z",
                                                 work[i], "sse2 avx2"),
                                 std::nullopt, error))
            << error;
    const HistorySummary summary = SummariseHistory(history.Measurements(), 2, history.CountDocuments(), 0.5);
    EXPECT_EQ(summary.machines.size(), 1u) << "the counts are keyed by build, not as machines";
    ASSERT_EQ(summary.countKeys.size(), 1u);
    ASSERT_EQ(summary.countRows.size(), 2u);
    const CountHistoryRow& sdl = summary.countRows[0];
    EXPECT_EQ(sdl.test, "static-text");
    EXPECT_EQ(sdl.side, "sdl");
    ASSERT_EQ(sdl.series.size(), 1u);
    const std::vector<CountHistoryPoint>& points = sdl.series[0].points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(points[0].instructionsPerFrame, 200000);
    EXPECT_FALSE(points[0].change);
    ASSERT_TRUE(points[1].change && points[2].change);
    EXPECT_FALSE(points[1].change->changed) << "+0.1%, below the threshold";
    EXPECT_TRUE(points[2].change->changed) << "+2.9%";

    const std::string page = HistoryPage(summary, "h.db");
    EXPECT_NE(page.find("<h2>static-text SDL instructions per frame</h2>"), std::string::npos);
    EXPECT_NE(page.find("<h2>static-text SFML instructions per frame</h2>"), std::string::npos);
    EXPECT_NE(page.find("<h2>static-text SFML/SDL</h2>"), std::string::npos);
    EXPECT_NE(page.find("<tr class=\"changed\"><td>2026-12-19T12:00:00Z</td><td></td><td>1</td><td>206.00 thousand</td>"
                        "<td>+2.90% since the point before: changed</td></tr>"),
              std::string::npos)
        << page.substr(page.find("<h2>static-text SDL instructions"), 1200);
    EXPECT_NE(page.find("\"millions\":0.206"), std::string::npos);
}

TEST_P(Stores, TheSpreadReadsTheNewestRunsOfThisVersion)
{
    const std::unique_ptr<HistoryStore> stored = OpenStore();
    HistoryStore& history = *stored;
    std::string error;
    const std::string oldest = Document("oldest", "2026-12-15T09:00:00Z", 0.5, kThreeRuns);
    nlohmann::ordered_json otherVersion = nlohmann::ordered_json::parse(
        Document("other-version", "2026-12-15T09:30:00Z", 0.5, kThreeRuns));
    otherVersion["program"]["version"] = "0.0.1";
    nlohmann::ordered_json toAGoal = nlohmann::ordered_json::parse(
        Document("to-a-goal", "2026-12-15T09:45:00Z", 0.5, kThreeRuns));
    toAGoal["precision"] = {{"goal_percent", 5}};
    const std::vector<std::pair<std::string, std::optional<std::string>>> saves = {
        {oldest, std::nullopt},
        {otherVersion.dump(), std::nullopt},
        {toAGoal.dump(), std::nullopt},
        {Document("middle", "2026-12-15T10:00:00Z", 0.5, {{100, 90}, {100, 95}}), std::string("a label")},
        {Document("single", "2026-12-15T10:30:00Z", 0.5, {{100, 90}}), std::nullopt},
        {Document("newest", "2026-12-15T11:00:00Z", 0.5, {{100, 80}, {100, 85}, {100, 70}, {100, 75}},
                  {{0, 0.5}}),
         std::nullopt},
    };
    for (const auto& [document, label] : saves)
        ASSERT_TRUE(history.Save(document, label, error)) << error;
    ASSERT_EQ(history.Rows("to-a-goal")->measurement.kind, "precision");

    HistoryQuery query = QueryOf(oldest);
    query.programVersion = nlohmann::json::parse(oldest)["program"]["version"].get<std::string>();
    const std::vector<SavedTest> newest = history.Newest("static-text", query, 100, true);
    std::vector<std::string> ids;
    for (const SavedTest& test : newest)
        ids.push_back(test.measurementId);
    EXPECT_EQ(ids, (std::vector<std::string>{"newest", "middle", "oldest"})) << "the measurements read for the spread";
    EXPECT_EQ(history.Newest("static-text", query, 2, true).size(), 2u);
    // A label's spread is its own: another build's measurements would add
    // the difference between the builds to it.
    for (const auto& [label, expected] :
         std::vector<std::pair<std::optional<std::string>, std::vector<std::string>>>{
             {std::nullopt, {"newest", "oldest"}}, {std::string("a label"), {"middle"}}}) {
        HistoryQuery ofLabel = query;
        ofLabel.exactLabel = label;
        std::vector<std::string> found;
        for (const SavedTest& test : history.Newest("static-text", ofLabel, 100, true))
            found.push_back(test.measurementId);
        EXPECT_EQ(found, expected) << "the spread of label " << label.value_or("(none)");
    }
    ASSERT_FALSE(newest.empty());
    EXPECT_TRUE(newest[0].ratios.empty() && newest[0].blitProbeMs.empty()) << "the rates alone";

    const EarlierRuns runs = EarlierRunsOfTest(DefaultSides(), newest);
    ASSERT_EQ(runs.rates.size(), 2u);
    ASSERT_EQ(runs.ratios.size(), 1u);
    ASSERT_EQ(runs.ratios[0].size(), 3u);
    ASSERT_EQ(runs.ratios[0][0].size(), 4u);
    const std::vector<double>& sdl = newest[0].rates[0].second;
    const std::vector<double>& sfml = newest[0].rates[1].second;
    for (size_t run = 0; run < 4; ++run) {
        EXPECT_NEAR(runs.ratios[0][0][run], std::log(sfml[run] / sdl[run]), 1e-12);
        EXPECT_NEAR(runs.rates[1][0][run], std::log(sfml[run]), 1e-12);
    }
}

// A measurement compared with --baseline's label takes its change from that
// label's newest, and its spread from its own label's runs all the same:
// the baseline's are another build's, and would add the difference between
// the builds to the spread.
TEST_P(Stores, TheSpreadIsOfTheMeasurementsOwnLabelWhateverTheBaseline)
{
    const std::unique_ptr<HistoryStore> stored = OpenStore();
    std::string error;
    const std::string oldest = Document("oldest", "2026-12-15T09:00:00Z", 0.5, kThreeRuns);
    const std::vector<std::pair<std::string, std::optional<std::string>>> saves = {
        {oldest, std::nullopt},
        {Document("baseline", "2026-12-15T10:00:00Z", 0.5, {{100, 90}, {100, 95}}), std::string("baseline")},
        {Document("newest", "2026-12-15T11:00:00Z", 0.5, {{100, 80}, {100, 85}, {100, 70}, {100, 75}}),
         std::nullopt},
    };
    for (const auto& [document, label] : saves)
        ASSERT_TRUE(stored->Save(document, label, error)) << error;
    Options options;
    options.tests = {TestOf(kStaticText)};
    options.baselineLabel = "baseline";
    const EarlierInHistory earlier = ReadEarlier(*stored, options, QueryOf(oldest));
    ASSERT_EQ(earlier.measurements.size(), 1u);
    ASSERT_TRUE(earlier.measurements[0]);
    EXPECT_EQ(earlier.measurements[0]->measurementId, "baseline");
    const EarlierRuns& runs = earlier.runs.at(TestOf(kStaticText).name);
    ASSERT_EQ(runs.ratios.size(), 1u);
    std::vector<size_t> lengths;
    for (const std::vector<double>& logs : runs.ratios[0])
        lengths.push_back(logs.size());
    EXPECT_EQ(lengths, (std::vector<size_t>{4, 3})) << "the runs of the newest and the oldest, unlabelled";
}

// A --baseline whose label no measurement holds is refused, not taken as a
// history with nothing to compare with: a mistyped label would otherwise
// pass --fail-on-regression on every change.
TEST_P(Stores, ABaselineLabelNotInTheHistoryIsNamed)
{
    const std::unique_ptr<HistoryStore> stored = OpenStore();
    std::string error;
    ASSERT_TRUE(stored->Save(Document("release", "2026-12-15T10:00:00Z", 0.5, kThreeRuns), std::string("release"),
                             error))
        << error;
    ASSERT_TRUE(stored->Save(Document("plain", "2026-12-15T11:00:00Z", 0.5, kThreeRuns), std::nullopt, error))
        << error;
    const struct {
        std::optional<std::string> baseline;
        bool refused;
    } cases[] = {{std::nullopt, false}, {"release", false}, {"relaese", true}, {"Release", true}};
    for (const auto& c : cases) {
        Options options;
        options.baselineLabel = c.baseline;
        const std::optional<std::string> refusal = BaselineNotInHistory(*stored, options);
        EXPECT_EQ(refusal.has_value(), c.refused) << c.baseline.value_or("(none)");
        if (refusal) {
            EXPECT_EQ(*refusal, "--baseline: no measurement labelled \"" + *c.baseline + "\" in the history at " +
                                    stored->name());
        }
    }
}

// The change of a ratio from two intervals, worked by hand: both figures
// with a log standard error of 0.02 on 9 degrees of freedom, so their
// difference has 0.02 * sqrt(2) on 18; the noise threshold and single runs
// give the other verdicts.
// Each point of a machine's series changes since the point before it, not
// since its first: a ratio that doubled and then held is one change.
TEST(Change, AHistoryPointChangesSinceTheMachinesPointBefore)
{
    const auto measured = [](const char* id, const char* machine, long long percent) {
        SavedMeasurement measurement;
        measurement.id = id;
        measurement.machineKey = machine;
        measurement.kind = "runs";
        SavedRatio ratio{"sfml", "sdl", percent, std::make_pair(percent / 102.0, percent / 98.0), 4};
        measurement.ratios.push_back({"sprites", ratio});
        return measurement;
    };
    const HistorySummary summary = SummariseHistory(
        {measured("a", "one", 50), measured("b", "two", 200), measured("c", "one", 100), measured("d", "one", 100)}, 2,
        {}, 0.5);
    ASSERT_EQ(summary.rows.size(), 1u);
    ASSERT_EQ(summary.rows[0].series.size(), 2u);
    const std::vector<HistoryPoint>& points = summary.rows[0].series[0].points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_FALSE(points[0].change);
    ASSERT_TRUE(points[1].change && points[2].change);
    EXPECT_EQ(points[1].change->verdict, ChangeVerdict::kChanged);
    EXPECT_NEAR(points[1].change->percent, 100, 1e-9);
    EXPECT_EQ(points[2].change->verdict, ChangeVerdict::kNoClearChange);
    EXPECT_NEAR(points[2].change->percent, 0, 1e-9);
    EXPECT_FALSE(summary.rows[0].series[1].points[0].change) << "another machine's first point";
}

TEST(Change, OfARatioFromItsTwoIntervalsWithAVerdict)
{
    const double t9 = 2.262157162798205;
    const auto interval = [&](double figure, double error) {
        return std::make_pair(figure * std::exp(-t9 * error), figure * std::exp(t9 * error));
    };
    const auto estimate = [&](long long percent, double figure, double error) {
        return EstimateOfRatio(percent, interval(figure, error), 9);
    };
    const LogEstimate before = estimate(124, 1.24, 0.02);
    EXPECT_NEAR(before.log, std::log(1.24), 1e-12);
    EXPECT_NEAR(*before.standardError, 0.02, 1e-12);

    const Change changed = ChangeBetween(before, estimate(135, 1.35, 0.02), 2);
    const double t18 = 2.10092204024096, d = std::log(1.35 / 1.24), half = t18 * 0.02 * std::sqrt(2.0);
    EXPECT_NEAR(changed.percent, (1.35 / 1.24 - 1) * 100, 1e-9);
    ASSERT_TRUE(changed.interval);
    EXPECT_NEAR(changed.interval->first, (std::exp(d - half) - 1) * 100, 1e-6);
    EXPECT_NEAR(changed.interval->second, (std::exp(d + half) - 1) * 100, 1e-6);
    EXPECT_EQ(changed.verdict, ChangeVerdict::kChanged);

    EXPECT_EQ(ChangeBetween(before, estimate(130, 1.30, 0.05), 2).verdict, ChangeVerdict::kNoClearChange);
    const Change small = ChangeBetween(estimate(124, 1.24, 0.001), estimate(125, 1.2524, 0.001), 2);
    EXPECT_EQ(small.verdict, ChangeVerdict::kWithinNoise);
    EXPECT_EQ(ChangeBetween(estimate(124, 1.24, 0.001), estimate(125, 1.2524, 0.001), 0.5).verdict,
              ChangeVerdict::kChanged);
    const Change single = ChangeBetween(EstimateOfRatio(124, std::nullopt, 0), estimate(135, 1.35, 0.02), 2);
    EXPECT_EQ(single.verdict, ChangeVerdict::kNoInterval);
    EXPECT_FALSE(single.interval);

    TestChange test;
    test.since = "2026-12-15T10:01:00Z";
    test.label = "nightly";
    test.noisePercent = 2;
    test.ratios.push_back({*LibrarySide("sfml"), *LibrarySide("sdl"), 124, 135, changed});
    test.rates.push_back({*LibrarySide("sdl"), 35.24, 30.14, small});
    test.rates.push_back({*LibrarySide("sfml"), 1234.4, 1180, single});
    test.machineSpeed.push_back({0, 0.47, 0.64});
    EXPECT_EQ(ChangeLines(test),
              (std::vector<std::string>{
                  "    since 2026-12-15 10:01 (nightly): 124% -> 135%, +9% (95% confidence +2.6% to +16%): changed",
                  "      SDL 35.2 -> 30.1 fps, +1.0% (95% confidence +0.7% to +1.3%): within noise (below 2%)",
                  "      SFML 1234 -> 1180 fps, +9%: no verdict from one run"}));

    // The machine's speed is one fact of the whole report: one line, the
    // tests it touched, each CPU's least and greatest change over them.
    TestChange other = test, steady = test;
    other.machineSpeed = {{0, 0.50, 0.70}, {1, 0.60, 0.54}};
    steady.machineSpeed.clear();
    EXPECT_EQ(MachineSpeedLine({{"sprites", &test}, {"static-text", &steady}, {"dynamic-text", &other}, {"x", nullptr}}),
              "The machine ran at another speed than at the earlier measurements in sprites, dynamic-text: CPU 0's "
              "time to blend a window changed by +36% to +40%, CPU 1's by -10%; the SDL side's frames follow it, so "
              "a change there may be the machine's.");
    EXPECT_FALSE(MachineSpeedLine({{"static-text", &steady}}));
}

// Two measurements of unequal runs: the difference's degrees of freedom are
// Welch and Satterthwaite's from each side's own (0.02 on 9 and 0.04 on 3
// give 4.59), and a fall reads in whole percents from 3% on, as a rise does.
TEST(Change, OfUnequalMeasurementsAndOfAFall)
{
    const auto estimate = [](double figure, double error, double degreesOfFreedom) {
        const double t = StudentQuantile95(degreesOfFreedom);
        return EstimateOfRatio(std::llround(figure * 100),
                               std::make_pair(figure * std::exp(-t * error), figure * std::exp(t * error)),
                               degreesOfFreedom);
    };
    const Change fall = ChangeBetween(estimate(1.24, 0.02, 9), estimate(0.68, 0.04, 3), 2);
    const double t = 2.6408525802476603, d = std::log(0.68 / 1.24), half = t * std::sqrt(0.02 * 0.02 + 0.04 * 0.04);
    EXPECT_NEAR(fall.percent, -45.16129, 1e-4);
    ASSERT_TRUE(fall.interval);
    EXPECT_NEAR(fall.interval->first, (std::exp(d - half) - 1) * 100, 1e-6) << "Welch degrees of freedom";
    EXPECT_NEAR(fall.interval->second, (std::exp(d + half) - 1) * 100, 1e-6) << "Welch degrees of freedom";
    EXPECT_EQ(fall.verdict, ChangeVerdict::kChanged);

    TestChange test;
    test.since = "2026-12-15T10:01:00Z";
    test.noisePercent = 2;
    test.ratios.push_back({*LibrarySide("sfml"), *LibrarySide("sdl"), 124, 68, fall});
    EXPECT_EQ(ChangeLines(test).front(),
              "    since 2026-12-15 10:01: 124% -> 68%, -45% (95% confidence -51% to -38%): changed")
        << "a fall's figures";
    const struct {
        double percent;
        const char* text;
    } percents[] = {{-45.3, "-45%"}, {-3.2, "-3%"}, {-2.61, "-2.6%"}, {0.04, "+0.0%"}, {2.61, "+2.6%"}, {16.4, "+16%"}};
    for (const auto& p : percents)
        EXPECT_EQ(ChangePercentText(p.percent), p.text) << "a change of " << p.percent << "%";
}

// A side's rate from its runs: one run gives its own figure and no error;
// two their geometric mean on one degree of freedom; from nine runs the
// error is drawn over blocks of runs (4 here), as the ratios' is.
TEST(Change, ASidesRateFromItsRuns)
{
    const std::optional<LogEstimate> one = EstimateOfRates({30});
    ASSERT_TRUE(one);
    EXPECT_NEAR(one->log, std::log(30.0), 1e-12);
    EXPECT_FALSE(one->standardError) << "one run has no error";

    const std::optional<LogEstimate> two = EstimateOfRates({30, 40});
    ASSERT_TRUE(two);
    EXPECT_NEAR(two->log, std::log(std::sqrt(30.0 * 40.0)), 1e-12) << "two runs: both count";
    ASSERT_TRUE(two->standardError) << "two runs have an error";
    EXPECT_NEAR(*two->standardError, std::log(40.0 / 30.0) / 2, 1e-12);
    EXPECT_EQ(two->degreesOfFreedom, 1);

    std::vector<double> nine;
    for (int i = 0; i < 3; ++i)
        for (const double log : {0.1, 0.5, 0.9})
            nine.push_back(std::exp(log));
    const std::optional<LogEstimate> blocked = EstimateOfRates(nine);
    ASSERT_TRUE(blocked);
    EXPECT_NEAR(blocked->log, 0.5, 1e-12);
    EXPECT_NEAR(*blocked->standardError, std::sqrt(0.048 / 9), 1e-12) << "the error over blocks of runs";
    EXPECT_NEAR(blocked->degreesOfFreedom, 1.25, 1e-12) << "the separate blocks' degrees of freedom";

    EXPECT_FALSE(EstimateOfRates({}));
    EXPECT_FALSE(EstimateOfRates({30, 0})) << "a run that showed nothing";
}

// A side's earlier rate is the one its measurement gave, with the error its
// interval implies (which its own history may have set); results from
// before the sides' intervals give it again from their runs.
TEST(Change, ASidesEarlierRateIsTheOneItsMeasurementGave)
{
    TestSummary now;
    now.sides.resize(2);
    now.sides[0].rate = LogEstimate{std::log(22.0), 0.02, 9, std::nullopt};
    SavedTest earlier;
    earlier.rates = {{"sdl", {10, 10, 10}}};
    earlier.rateIntervals["sdl"] = {20, {18, 20 * 20 / 18.0}, 9};
    const TestChange change = ChangeOfTest(DefaultSides(), now, earlier, 2);
    ASSERT_EQ(change.rates.size(), 1u);
    EXPECT_NEAR(change.rates[0].before, 20, 1e-9) << "the earlier rate as its measurement gave it";
    EXPECT_NEAR(change.rates[0].change.percent, 10, 1e-9);
    // Its error: log(20 / 18) over t(9) = 2.262157, beside 0.02 now, on
    // Welch's degrees of freedom.
    const double before = std::log(20 / 18.0) / 2.262157, after = 0.02;
    const double variance = before * before + after * after;
    const double welch = variance * variance / (std::pow(before, 4) / 9 + std::pow(after, 4) / 9);
    ASSERT_TRUE(change.rates[0].change.interval);
    EXPECT_NEAR(std::log1p(change.rates[0].change.interval->second / 100) - std::log(1.1),
                StudentQuantile95(welch) * std::sqrt(variance), 1e-6)
        << "the earlier rate's error from its interval";

    earlier.rateIntervals.clear();
    EXPECT_NEAR(ChangeOfTest(DefaultSides(), now, earlier, 2).rates.at(0).before, 10, 1e-9) << "from the runs";
}

// The machine's speed is named where a CPU's blit probe moved by more than
// a tenth either way since the earlier measurement; within a tenth, on a
// CPU only one of them probed, or without probes, it is not.
TEST(Change, TheMachinesSpeedIsNamedWhereACpuMovedByMoreThanATenth)
{
    const struct {
        std::map<int, double> before, after;
        std::vector<int> moved;
    } cases[] = {
        {{{0, 0.47}, {1, 0.61}}, {{0, 0.47}, {1, 0.61}}, {}},
        {{{0, 0.50}, {1, 0.50}}, {{0, 0.549}, {1, 0.451}}, {}},
        {{{0, 0.50}, {1, 0.50}}, {{0, 0.551}, {1, 0.50}}, {0}},
        {{{0, 0.64}, {1, 0.50}}, {{0, 0.47}, {1, 0.449}}, {0, 1}},
        {{{0, 0.47}}, {{0, 0.47}, {1, 0.90}}, {}},
        {{{2, 0.47}, {3, 0.61}}, {{0, 0.90}, {3, 0.90}}, {3}},
        {{}, {{0, 0.47}, {1, 0.61}}, {}},
    };
    for (const auto& c : cases) {
        TestSummary now;
        now.blitProbeMs = c.after;
        SavedTest earlier;
        earlier.blitProbeMs = c.before;
        std::vector<int> moved;
        for (const MachineSpeedChange& speed : ChangeOfTest(DefaultSides(), now, earlier, 2).machineSpeed) {
            moved.push_back(speed.cpu);
            EXPECT_EQ(speed.beforeMs, c.before.at(speed.cpu));
            EXPECT_EQ(speed.afterMs, c.after.at(speed.cpu));
        }
        EXPECT_EQ(moved, c.moved) << c.before.size() << " before, " << c.after.size() << " after";
    }
}

// The probes' medians are figures to the microsecond, as a results file
// keeps them: the change a save names and the one --compare reads back from
// the two files then rest on the same figures, even within a microsecond
// of the tolerance.
TEST(Change, TheMachinesSpeedIsTakenAsTheResultsFileKeepsIt)
{
    const Analysis analysis = Analyse(MeasurementOf(kThreeRuns, {{0, 0.5499996}}), nullptr);
    EXPECT_EQ(analysis.measurement.tests[0].blitProbeMs, (std::map<int, double>{{0, 0.55}}));
    const nlohmann::json json = nlohmann::json::parse(Document("a", "2026-12-15T10:00:00Z", 0.5, kThreeRuns, {{0, 0.5499996}}));
    EXPECT_EQ(json["tests"][0]["summary"]["blit_probe_ms"]["0"].get<double>(), 0.55);
    SavedTest earlier;
    earlier.blitProbeMs = {{0, 0.5}};
    SavedTest asKept;
    asKept.blitProbeMs = {{0, json["tests"][0]["summary"]["blit_probe_ms"]["0"].get<double>()}};
    const TestChange now = ChangeOfTest(DefaultSides(), analysis.measurement.tests[0], earlier, 2);
    const TestChange readBack = ChangeBetweenMeasurements(earlier, asKept, 2);
    ASSERT_EQ(now.machineSpeed.size(), readBack.machineSpeed.size());
    for (size_t i = 0; i < now.machineSpeed.size(); ++i)
        EXPECT_EQ(now.machineSpeed[i].afterMs, readBack.machineSpeed[i].afterMs);
}

// Each row is held to its own earlier runs: SDL's rate to the spread of
// SDL's rates, SFML's to SFML's, the ratio to their ratios', however unlike
// the three spreads are. Two runs now that agree exactly take the spread.
TEST(Change, EachRowTakesTheSpreadOfItsOwnEarlierRuns)
{
    std::vector<double> sdlLogs, sfmlLogs, ratioLogs;
    std::vector<SavedTest> earlier;
    for (int i = 0; i < 5; ++i) {
        sdlLogs.push_back(std::log(100) + 0.01 * i);
        sfmlLogs.push_back(std::log(50) + 0.3 * i * (i % 2 ? 1 : -1));
        ratioLogs.push_back(sfmlLogs.back() - sdlLogs.back());
        SavedTest test;
        test.measurementId = std::to_string(i);
        const double sdl = std::exp(sdlLogs.back()), sfml = std::exp(sfmlLogs.back());
        test.rates = {{"sdl", {sdl, sdl}}, {"sfml", {sfml, sfml}}};
        earlier.push_back(test);
    }
    // The variance of the five figures, per run of two.
    const auto perRun = [](const std::vector<double>& logs) {
        double mean = 0, squares = 0;
        for (const double log : logs)
            mean += log / 5;
        for (const double log : logs)
            squares += (log - mean) * (log - mean);
        return squares / 4 * 2;
    };
    const TestSummary now = SummariseTest(DefaultSides(), {TestOf(kSprites), {RunOf(1, 100, 50), RunOf(2, 100, 50)}},
                                          EarlierRunsOfTest(DefaultSides(), earlier));
    ASSERT_TRUE(now.sides[0].rate && now.sides[0].rate->spread);
    ASSERT_TRUE(now.sides[1].rate && now.sides[1].rate->spread);
    ASSERT_TRUE(now.comparisons[0].ratio.spread);
    EXPECT_NEAR(now.sides[0].rate->spread->runVariance, perRun(sdlLogs), 1e-12);
    EXPECT_NEAR(now.sides[1].rate->spread->runVariance, perRun(sfmlLogs), 1e-12);
    EXPECT_NEAR(now.comparisons[0].ratio.spread->runVariance, perRun(ratioLogs), 1e-12);
}

// Two results files compared: the tests each holds alone, named on the
// right side in the lines and the JSON; the environments told apart by what
// the machine is, not by what the program warned of; and two files with no
// test in common refused.
// Two results files compare as the history does: a side drawn through other
// libraries in the earlier is not compared, and the line says so.
TEST(Compare, ASideDrawnThroughOtherLibrariesInTheEarlierFileIsNotCompared)
{
    const auto compared = [](const std::string& before, const std::string& after) {
        return CompareDocuments(nlohmann::ordered_json::parse(before), "a.json", nlohmann::ordered_json::parse(after),
                                "b.json", 2);
    };
    const std::string release = DrawnThrough("a", "2026-12-15T10:00:00Z", "/usr/lib/libsfml-graphics.so.2.5.1", "2.5.1");
    const MeasurementComparison upgraded = compared(
        release, DrawnThrough("b", "2026-12-15T11:00:00Z", "/usr/lib/libsfml-graphics.so.2.6.2", "2.6.2"));
    ASSERT_EQ(upgraded.tests.size(), 2u);
    const TestChange& change = upgraded.tests[0].change;
    EXPECT_TRUE(change.ratios.empty());
    ASSERT_EQ(change.rates.size(), 1u);
    EXPECT_EQ(change.rates[0].side.key, "sdl");
    ASSERT_EQ(change.otherLibraries.size(), 1u);
    EXPECT_EQ(ChangeLines(change).back(), "      SFML drew through other libraries then: not compared");
    const MeasurementComparison same =
        compared(release, DrawnThrough("b", "2026-12-15T11:00:00Z", "/usr/lib/libsfml-graphics.so.2.5.1", "2.5.1"));
    EXPECT_EQ(same.tests[0].change.ratios.size(), 1u);
    EXPECT_TRUE(same.tests[0].change.otherLibraries.empty());
}

TEST(Compare, WhatTwoFilesHoldAloneAndWhereTheyDiffer)
{
    using nlohmann::ordered_json;
    const ordered_json before = ordered_json::parse(Document("a", "2026-12-15T10:00:00Z", 0.5, kThreeRuns));
    ordered_json after = ordered_json::parse(Document("b", "2026-12-15T11:00:00Z", 0.5, kThreeRuns));
    after["environment"]["warnings"] = {"warning: a software rasteriser"};

    MeasurementComparison same = CompareDocuments(before, "a.json", after, "b.json", 2);
    EXPECT_EQ(same.tests.size(), 2u);
    EXPECT_EQ(same.warnings, std::vector<std::string>()) << "one machine, whatever it warned of";

    ordered_json other = after;
    other["environment"]["cpu_model"] = "Another CPU";
    other["tests"].erase(0);
    const MeasurementComparison differing = CompareDocuments(before, "a.json", other, "b.json", 2);
    ASSERT_EQ(differing.warnings.size(), 1u);
    EXPECT_EQ(differing.warnings[0], "the environments differ in cpu_model");
    EXPECT_EQ(differing.onlyBefore, std::vector<std::string>{"sprites"});
    EXPECT_TRUE(differing.onlyAfter.empty());
    const ordered_json json = ordered_json::parse(ComparisonJson(differing));
    EXPECT_EQ(json["only_in_baseline"], ordered_json::array({"sprites"}));
    EXPECT_EQ(json["only_in_contender"], ordered_json::array());
    EXPECT_EQ(ComparisonLines(differing).back(), "Only in a.json: sprites");
    const MeasurementComparison reversed = CompareDocuments(other, "b.json", before, "a.json", 2);
    EXPECT_EQ(reversed.onlyAfter, std::vector<std::string>{"sprites"});

    // A results file from before the comparisons and the sides were written
    // holds one ratio, SFML's to SDL's: its change is still found.
    ordered_json older = before;
    older["settings"].erase("sides");
    for (ordered_json& test : older["tests"])
        test["summary"].erase("comparisons");
    const MeasurementComparison fromOlder = CompareDocuments(older, "old.json", after, "b.json", 2);
    ASSERT_EQ(fromOlder.tests.size(), 2u);
    for (size_t test = 0; test < fromOlder.tests.size(); ++test) {
        const std::vector<RatioChange>& ratios = fromOlder.tests[test].change.ratios;
        ASSERT_EQ(ratios.size(), 1u) << fromOlder.tests[test].name;
        EXPECT_EQ(ratios[0].side, *LibrarySide("sfml"));
        EXPECT_EQ(ratios[0].baseline, *LibrarySide("sdl"));
        EXPECT_EQ(ratios[0].before, before["tests"][test]["summary"]["ratio"]["percent"].get<long long>());
    }

    ScopedWorkDir dir({});
    ordered_json onlySprites = before;
    onlySprites["tests"].erase(1);
    std::ofstream("sprites.json") << onlySprites.dump();
    ordered_json onlyText = after;
    onlyText["tests"].erase(0);
    std::ofstream("text.json") << onlyText.dump();
    const ProgramRun run = RunProgram(BENCH_PROGRAM, {"--compare", "sprites.json", "text.json"}, {}, Input::Pipe, "", 30);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "sdl-sfml-bench: the two files have no test in common\n");
}

// Two counts whose settings differ in what the work depends on, one at a
// time: --compare warns of each on the error stream, naming it, and of none
// where they are alike. A count with the shader cache on compiles its
// shaders again in the counted frames where one with it off does not.
TEST(Compare, TwoCountsMadeWithOtherSettingsAreWarnedOf)
{
    const nlohmann::ordered_json before = nlohmann::ordered_json::parse(R"({
      "program": {"name": "sdl-sfml-bench", "version": "1"},
      "started": "2026-12-19T16:00:00Z",
      "settings": {"count": "instructions", "frames": 5, "sprites": 2000, "rasteriser_threads": "2",
                   "shader_cache_disabled": "true", "sides": [{"name": "SDL", "key": "sdl"}]},
      "environment": {"cpu_model": "x"},
      "tests": [{"name": "sprites", "heading": "1/ Test : sprites",
                 "count": {"sdl": {"frames": 5, "instructions": 5000, "instructions_per_frame": 1000}}}],
      "wall_seconds": 1, "interrupted": false})");
    const struct {
        const char* setting;
        nlohmann::ordered_json after;  // null: left out
    } cases[] = {
        {"frames", 10},
        {"sprites", 4000},
        {"rasteriser_threads", "4"},
        {"shader_cache_disabled", "false"},
        {"shader_cache_disabled", nullptr},
        {"x_server", "counted, each side in a private Xvfb"},
    };
    ScopedWorkDir dir({});
    std::ofstream("before.json") << before.dump();
    const auto compared = [](const nlohmann::ordered_json& after) {
        std::ofstream("after.json") << after.dump();
        return RunProgram(BENCH_PROGRAM, {"--compare", "before.json", "after.json"}, {}, Input::Pipe, "", 30);
    };
    const ProgramRun alike = compared(before);
    EXPECT_EQ(alike.status, 0) << alike.errors;
    EXPECT_EQ(alike.errors, "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        nlohmann::ordered_json after = before;
        if (c.after.is_null())
            after["settings"].erase(c.setting);
        else
            after["settings"][c.setting] = c.after;
        const ProgramRun run = compared(after);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, std::string("sdl-sfml-bench: warning: the settings differ in ") + c.setting +
                                  ": the work is not alike\n");
        EXPECT_NE(run.output.find("      SDL 1.0000 thousand -> 1.0000 thousand instructions per frame"),
                  std::string::npos)
            << run.output;
    }
}

// An interrupted count's file holds only what completed: --compare says so
// of whichever file it is, and of neither where both ran to their end.
TEST(Compare, AnInterruptedCountIsSaidToBeOne)
{
    nlohmann::ordered_json whole = nlohmann::ordered_json::parse(R"({
      "program": {"name": "sdl-sfml-bench", "version": "1"},
      "started": "2026-12-19T16:00:00Z",
      "settings": {"count": "instructions", "frames": 5, "sprites": 2000, "sides": [{"name": "SDL", "key": "sdl"}]},
      "environment": {"cpu_model": "x"},
      "tests": [{"name": "sprites", "heading": "1/ Test : sprites",
                 "count": {"sdl": {"frames": 5, "instructions": 5000, "instructions_per_frame": 1000}}}],
      "wall_seconds": 1, "interrupted": false})");
    nlohmann::ordered_json interrupted = whole;
    interrupted["interrupted"] = true;
    const struct {
        const char* name;
        const nlohmann::ordered_json &before, &after;
        std::string errors;
    } cases[] = {
        {"neither", whole, whole, ""},
        {"the earlier", interrupted, whole,
         "sdl-sfml-bench: warning: before.json is of an interrupted count: it holds only the counts that completed\n"},
        {"the later", whole, interrupted,
         "sdl-sfml-bench: warning: after.json is of an interrupted count: it holds only the counts that completed\n"},
    };
    ScopedWorkDir dir({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream("before.json") << c.before.dump();
        std::ofstream("after.json") << c.after.dump();
        const ProgramRun run = RunProgram(BENCH_PROGRAM, {"--compare", "before.json", "after.json"}, {}, Input::Pipe, "", 30);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, c.errors);
    }
}

// Two counts made in other ways still compare on their instructions, but
// with a word: one made before one-time work was left out of the frames
// (its settings without one_time_work_percent), or one of estimated cycles
// beside one of instructions.
TEST(Compare, TwoCountsMadeInOtherWaysAreWarnedOf)
{
    nlohmann::ordered_json steady = nlohmann::ordered_json::parse(R"({
      "program": {"name": "sdl-sfml-bench", "version": "1"},
      "started": "2026-12-19T16:00:00Z",
      "settings": {"count": "instructions", "frames": 5, "sprites": 2000, "one_time_work_percent": 5,
                   "sides": [{"name": "SDL", "key": "sdl"}]},
      "environment": {"cpu_model": "x"},
      "tests": [{"name": "sprites", "heading": "1/ Test : sprites",
                 "count": {"sdl": {"frames": 5, "instructions": 5000, "instructions_per_frame": 1000}}}],
      "wall_seconds": 1, "interrupted": false})");
    nlohmann::ordered_json averaged = steady;
    averaged["settings"].erase("one_time_work_percent");
    nlohmann::ordered_json cycles = steady;
    cycles["settings"]["count"] = "cycles";
    const std::string warning = "sdl-sfml-bench: warning: ";
    const struct {
        const char* name;
        const nlohmann::ordered_json &before, &after;
        std::string errors;
    } cases[] = {
        {"alike", steady, steady, ""},
        {"the earlier averaged", averaged, steady,
         warning + "before.json was counted before one-time work was left out of the frames: the counting methods "
                   "differ\n"},
        {"the later averaged", steady, averaged,
         warning + "after.json was counted before one-time work was left out of the frames: the counting methods "
                   "differ\n"},
        {"instructions, then cycles", steady, cycles,
         warning + "before.json is a count of instructions and after.json of cycles: they are of different kinds, "
                   "and only their instructions compare\n"},
    };
    ScopedWorkDir dir({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream("before.json") << c.before.dump();
        std::ofstream("after.json") << c.after.dump();
        const ProgramRun run = RunProgram(BENCH_PROGRAM, {"--compare", "before.json", "after.json"}, {}, Input::Pipe, "", 30);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_NE(run.output.find("      SDL 1.0000 thousand -> 1.0000 thousand instructions per frame"),
                  std::string::npos)
            << run.output;
    }
}

// Two counts of estimated cycles give each side's change in them beside
// its change in instructions, in the lines and the JSON: the caches' work
// can change where the instructions hardly do.
TEST(Compare, TwoCycleCountsGiveTheChangeInEstimatedCycles)
{
    const auto count = [](double instructions, double cycles) {
        nlohmann::ordered_json document = nlohmann::ordered_json::parse(R"({
          "program": {"name": "sdl-sfml-bench", "version": "1"},
          "started": "2026-12-19T16:00:00Z",
          "settings": {"count": "cycles", "frames": 5, "sprites": 2000, "one_time_work_percent": 5,
                       "sides": [{"name": "SDL", "key": "sdl"}]},
          "environment": {"cpu_model": "x"},
          "tests": [{"name": "sprites", "heading": "1/ Test : sprites", "count": {"sdl": {"frames": 5}}}],
          "wall_seconds": 1, "interrupted": false})");
        nlohmann::ordered_json& sdl = document["tests"][0]["count"]["sdl"];
        sdl["instructions_per_frame"] = instructions;
        sdl["estimated_cycles_per_frame"] = cycles;
        return document;
    };
    ScopedWorkDir dir({});
    std::ofstream("before.json") << count(1000, 2000).dump();
    std::ofstream("after.json") << count(1001, 2200).dump();
    const ProgramRun run = RunProgram(BENCH_PROGRAM, {"--compare", "before.json", "after.json"}, {}, Input::Pipe, "", 30);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("      SDL 1.0000 thousand -> 1.0010 thousand instructions per frame, +0.10%: within "
                              "noise (below 0.5%)\n"
                              "          2.0000 thousand -> 2.2000 thousand estimated cycles per frame, +10.00%\n"),
              std::string::npos)
        << run.output;
    const ProgramRun json =
        RunProgram(BENCH_PROGRAM, {"--compare", "before.json", "after.json", "--json", "-"}, {}, Input::Pipe, "", 30);
    const nlohmann::json side = nlohmann::json::parse(json.output)["tests"][0]["sides"][0];
    EXPECT_EQ(side.value("before_estimated_cycles_per_frame", 0.0), 2000);
    EXPECT_EQ(side.value("after_estimated_cycles_per_frame", 0.0), 2200);
}

// A file that is not this program's history is refused with one line and
// left exactly as it was, with nothing made beside it.
TEST_F(HistoryTest, FilesThatAreNotAHistoryAreRefusedAndLeftAsTheyWere)
{
    const auto makeDatabase = [](const std::string& path, const char* sql) {
        SQLite::Database database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        database.exec(sql);
    };
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* says;
    } cases[] = {
        {"text", [](const std::string& p) { std::ofstream(p) << "not a database\n"; }, "is not an SQLite database"},
        {"another program's", [&](const std::string& p) { makeDatabase(p, "CREATE TABLE notes (text TEXT)"); },
         "is a database of another program"},
        {"newer schema",
         [&](const std::string& p) {
             makeDatabase(p, ("PRAGMA application_id = " + std::to_string(kHistoryApplicationId) +
                              "; PRAGMA user_version = 99; CREATE TABLE future (x)")
                                 .c_str());
         },
         "was written by a newer sdl-sfml-bench (history schema 99"},
        {"cut short",
         [](const std::string& p) {
             std::string header("SQLite format 3", 16);
             std::ofstream(p, std::ios::binary) << header << std::string(84, '\1');
         },
         "is not a usable SQLite database"},
        {"a directory", [](const std::string& p) { fs::create_directory(p); }, "is a directory"},
    };
    for (const auto& c : cases) {
        const std::string file = directory + "/" + c.name;
        c.make(file);
        const std::set<std::string> before = FilesIn(directory);
        const std::string bytes = fs::is_directory(file) ? "" : ReadWholeFile(file);
        std::string error;
        EXPECT_FALSE(HistoryFile::Open(file, error)) << c.name;
        EXPECT_NE(error.find(file + " "), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(FilesIn(directory), before) << c.name;
        if (!fs::is_directory(file)) {
            EXPECT_EQ(ReadWholeFile(file), bytes) << c.name;
        }
    }
    std::string error;
    EXPECT_FALSE(HistoryFile::Open(directory + "/no such directory/history.db", error));
    EXPECT_NE(error.find("no directory"), std::string::npos) << error;
}

// A file or directory the program may not write is refused before anything
// is measured. Root may write anywhere, so the check runs as nobody.
TEST_F(HistoryTest, AHistoryThatCannotBeWrittenIsRefused)
{
    {
        HistoryFile history = OpenHistory();
    }
    const std::string readOnlyDirectory = directory + "/locked";
    fs::create_directory(readOnlyDirectory);
    chmod(directory.c_str(), 0755);
    chmod(path.c_str(), 0444);
    chmod(readOnlyDirectory.c_str(), 0555);
    const std::string bytes = ReadWholeFile(path);
    const struct {
        std::string file;
        const char* says;
    } cases[] = {
        {path, "cannot write to "},
        {readOnlyDirectory + "/new.db", "cannot make "},
    };
    for (const auto& c : cases) {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            if (geteuid() == 0) {
                const passwd* nobody = getpwnam("nobody");
                if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
                    _exit(3);
            }
            std::string error;
            const bool opened = HistoryFile::Open(c.file, error).has_value();
            (void)!write(pipeEnds[1], error.data(), error.size());
            _exit(opened ? 1 : 0);
        }
        close(pipeEnds[1]);
        std::string error(512, '\0');
        error.resize(static_cast<size_t>(std::max<ssize_t>(0, read(pipeEnds[0], &error[0], error.size()))));
        close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 3) << "cannot become nobody";
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.file << " was opened";
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    EXPECT_EQ(ReadWholeFile(path), bytes);
    EXPECT_FALSE(fs::exists(readOnlyDirectory + "/new.db"));
}

// Saves count measurements, each its own id, as a program would; writes a
// byte to ready, where one is given, once the first save is about to begin.
// A program's saves: count measurements of the given runs on the machine
// of that CPU, their ids the prefix and a number, each started a minute
// after the one before. Writes a byte to ready, where given, once the
// history is open.
void SaveMany(const std::string& location, const std::string& prefix, int count, int runs, int ready = -1,
              const std::string& cpuModel = "Test CPU")
{
    std::string error;
    const std::unique_ptr<HistoryStore> history = OpenHistoryStore(location, error);
    if (!history) {
        std::fprintf(stderr, "%s\n", error.c_str());
        _exit(2);
    }
    std::vector<std::pair<int, int>> frames;
    for (int r = 0; r < runs; ++r)
        frames.push_back({100 + r % 7, 60 + r % 5});
    // Made once, so that the time goes to the saves.
    const std::string document = Document("@id@", "2026-12-16T00:@m:00Z", 0.5, frames, {}, cpuModel);
    const size_t id = document.find("@id@");
    const size_t minute = document.find("@m");
    if (ready >= 0)
        (void)!write(ready, "r", 1);
    for (int i = 0; i < count; ++i) {
        const std::string started = (i % 60 < 10 ? "0" : "") + std::to_string(i % 60);
        std::string text = document;
        text.replace(minute, 2, started);
        text.replace(id, 4, prefix + std::to_string(i));
        if (!history->Save(text, std::nullopt, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            _exit(1);
        }
    }
}

std::string IntegrityOf(const std::string& path)
{
    SQLite::Database database(path, SQLite::OPEN_READONLY);
    return database.execAndGet("PRAGMA integrity_check").getString();
}

// Eight programs on four machines that make and fill one new history at
// once all land, and each machine's earlier measurement, as a change line
// takes it, is its own.
TEST_P(Stores, EightProgramsOnFourMachinesSavingAtOnceAllLand)
{
    std::vector<pid_t> children;
    for (int c = 0; c < 8; ++c) {
        const pid_t child = fork();
        if (child == 0) {
            SaveMany(location, "program" + std::to_string(c) + "-", 2, 5, -1, "CPU " + std::to_string(c % 4));
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    if (GetParam() == StoreKind::kFile) {
        EXPECT_EQ(IntegrityOf(location), "ok");
    }
    const std::unique_ptr<HistoryStore> history = OpenStore();
    const std::vector<std::string> ids = history->MeasurementIds();
    EXPECT_EQ(ids.size(), 16u);
    for (const std::string& id : ids)
        EXPECT_EQ(history->Rows(id)->trials.size(), 2u * 5 * 2) << id;
    for (int machine = 0; machine < 4; ++machine) {
        HistoryQuery query = QueryOf(Document("any", "2026-12-16T00:00:00Z", 0.5, kThreeRuns, {}, "CPU " +
                                              std::to_string(machine)));
        const std::vector<SavedTest> newest = history->Newest("sprites", query, 10);
        std::set<std::string> found;
        for (const SavedTest& test : newest)
            found.insert(test.measurementId);
        const std::string first = "program" + std::to_string(machine), second = "program" + std::to_string(machine + 4);
        EXPECT_EQ(found, (std::set<std::string>{first + "-0", first + "-1", second + "-0", second + "-1"}))
            << "machine " << machine;
        ASSERT_FALSE(newest.empty());
        EXPECT_EQ(newest.front().started, "2026-12-16T00:01:00Z") << "the machine's newest";
    }
}

// Two programs released at one moment to open the same new file: both open
// it, round after round. Each asks for the write lock at once, so that the
// second waits for the first instead of being refused halfway through
// making the schema.
TEST_F(HistoryTest, TwoProgramsOpeningANewFileTogetherBothOpenIt)
{
    const int rounds = 100;
    int refused = 0;
    std::string lastError;
    for (int round = 0; round < rounds; ++round) {
        const std::string file = directory + "/new" + std::to_string(round) + ".db";
        int gate[2], errors[2];
        ASSERT_EQ(pipe(gate), 0);
        ASSERT_EQ(pipe(errors), 0);
        pid_t children[2];
        for (pid_t& child : children) {
            child = fork();
            if (child == 0) {
                close(gate[1]);
                close(errors[0]);
                char byte;
                (void)!read(gate[0], &byte, 1);  // returns when the gate closes
                std::string error;
                const bool opened = HistoryFile::Open(file, error).has_value();
                (void)!write(errors[1], error.data(), error.size());
                _exit(opened ? 0 : 1);
            }
        }
        close(gate[0]);
        close(errors[1]);
        close(gate[1]);
        for (const pid_t child : children) {
            int status = 0;
            waitpid(child, &status, 0);
            refused += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::string error(512, '\0');
        error.resize(static_cast<size_t>(std::max<ssize_t>(0, read(errors[0], &error[0], error.size()))));
        close(errors[0]);
        if (!error.empty())
            lastError = error;
    }
    EXPECT_EQ(refused, 0) << "openers of a new file refused in " << rounds << " rounds of two: " << lastError;
}

// A file whose schema another program makes and takes away again, over and
// over, each in one transaction, is at every moment either an empty
// database or a history of this program: never one of another program's.
// Its id, version and tables must therefore be read at one moment; read
// one by one, they straddle the other's commits within a few hundred reads.
TEST_F(HistoryTest, AHistoryBeingMadeIsNeverTakenForAnotherProgramsDatabase)
{
    {
        SQLite::Database maker(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        maker.exec("PRAGMA journal_mode = WAL");
    }
    std::atomic<bool> done{false};
    std::thread maker([&] {
        SQLite::Database database(path, SQLite::OPEN_READWRITE);
        database.setBusyTimeout(5000);
        database.exec("PRAGMA synchronous = OFF");
        while (!done) {
            database.exec("BEGIN IMMEDIATE; PRAGMA application_id = " + std::to_string(kHistoryApplicationId) +
                          "; PRAGMA user_version = " + std::to_string(kHistorySchemaVersion) +
                          "; CREATE TABLE measurements (id TEXT); COMMIT");
            database.exec("BEGIN IMMEDIATE; PRAGMA application_id = 0; PRAGMA user_version = 0; "
                          "DROP TABLE measurements; COMMIT");
        }
    });
    int misread = 0;
    std::string error;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int read = 0; read < 3000 && std::chrono::steady_clock::now() < until; ++read) {
        error.clear();
        HistoryFile::OpenToRead(path, error);
        misread += error.find("another program") != std::string::npos;
    }
    done = true;
    maker.join();
    EXPECT_EQ(misread, 0) << error;
}

// Another program holds a file for a moment, and the program waits for it
// rather than refusing it: a new file whose write lock it holds (asked to
// switch the journal meanwhile, SQLite turns this one away at once rather
// than after the busy timeout, as two programs that open a new file
// together find), and a file still in SQLite's rollback journal that it
// commits to (one it is making, before the write-ahead log), which for that
// moment no one may read, the check of what the file holds included.
TEST_F(HistoryTest, AFileAnotherProgramHoldsForAMomentIsWaitedFor)
{
    const struct {
        const char* name;
        const char* before;  // what the other program has made of the file first
        const char* hold;
    } cases[] = {
        {"a new file's write lock", "", "BEGIN IMMEDIATE"},
        {"a commit in the rollback journal", "CREATE TABLE scratch (x); DROP TABLE scratch", "BEGIN EXCLUSIVE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = directory + "/" + std::to_string(&c - cases) + ".db";
        {
            SQLite::Database holder(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            if (*c.before)
                holder.exec(c.before);
            holder.exec(c.hold);
            std::thread release([&holder] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                holder.exec("COMMIT");
            });
            std::string error;
            const std::optional<HistoryFile> history = HistoryFile::Open(file, error);
            release.join();
            EXPECT_TRUE(history) << error;
        }
        SQLite::Database database(file, SQLite::OPEN_READONLY);
        EXPECT_EQ(database.execAndGet("PRAGMA journal_mode").getString(), "wal");
    }
}

// A program killed (SIGKILL) at any moment of its saves leaves the file
// whole, and each measurement in it either with all its trials and ratios
// or not there at all. The kill comes a while after the saves begin, not
// after a start that a busy machine or a sanitised build can stretch past
// it; one measurement saved whole first makes sure there is one to check.
TEST_F(HistoryTest, AKillInTheMiddleOfASaveLeavesEachMeasurementAllThereOrAbsent)
{
    SaveMany(path, "whole-", 1, 60);
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> delayMs(30, 400);
    for (int attempt = 0; attempt < 12; ++attempt) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(ready[0]);
            SaveMany(path, "attempt" + std::to_string(attempt) + "-", 1000, 60, ready[1]);
            _exit(0);
        }
        close(ready[1]);
        char byte;
        (void)!read(ready[0], &byte, 1);
        close(ready[0]);
        usleep(static_cast<useconds_t>(delayMs(random) * 1000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saves ended before the kill";
    }
    ASSERT_EQ(IntegrityOf(path), "ok");
    SQLite::Database database(path, SQLite::OPEN_READONLY);
    SQLite::Statement measurements(database,
                                   "SELECT m.document, (SELECT count(*) FROM trials t WHERE t.measurement_id = m.id), "
                                   "(SELECT count(*) FROM ratios r WHERE r.measurement_id = m.id) FROM measurements m");
    int saved = 0;
    while (measurements.executeStep()) {
        const nlohmann::json document = nlohmann::json::parse(measurements.getColumn(0).getString());
        EXPECT_EQ(measurements.getColumn(1).getInt(), 2 * 60 * 2) << document["measurement_id"];
        EXPECT_EQ(measurements.getColumn(2).getInt(), 2) << document["measurement_id"];
        ++saved;
    }
    EXPECT_GT(saved, 0);
    EXPECT_EQ(database.execAndGet("SELECT count(*) FROM trials WHERE measurement_id NOT IN (SELECT id FROM "
                                  "measurements)")
                  .getInt(),
              0);
}

// The server stopped at once, as a power cut would, while a program saves
// measurement after measurement: each is there whole or not at all when
// the server is back, and the program is told.
TEST(Server, AServerStoppedInTheMiddleOfSavesLeavesEachMeasurementWholeOrAbsent)
{
    const std::string location = NewDatabase();
    SaveMany(location, "whole-", 1, 60);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        SaveMany(location, "cut-", 100000, 60, ready[1]);
        _exit(0);
    }
    close(ready[1]);
    char byte;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    // Some saves land first, and the stop comes in the middle of another.
    const std::string count = "SELECT count(*) FROM measurements";
    while (std::stoi(QueryValue(location, count)) < 4)
        usleep(20000);
    ServerCommand("crash");
    int status = 0;
    waitpid(child, &status, 0);
    ServerCommand("resume");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "the saves failed, and said so: " << status;

    EXPECT_EQ(QueryValue(location, "SELECT count(*) FROM measurements m WHERE (SELECT count(*) FROM trials t "
                                   "WHERE t.measurement_id = m.id) <> 2 * 60 * 2 OR (SELECT count(*) FROM ratios r "
                                   "WHERE r.measurement_id = m.id) <> 2"),
              "0");
    EXPECT_EQ(QueryValue(location, "SELECT count(*) FROM trials WHERE measurement_id NOT IN (SELECT id FROM "
                                   "measurements)"),
              "0");
    EXPECT_GE(std::stoi(QueryValue(location, count)), 4);
}

// A database that holds another program's tables of the same names, or a
// history of a newer schema, is refused, and left as it was.
TEST(Server, ADatabaseOfAnotherProgramOrANewerSchemaIsRefusedAndLeftAsItWas)
{
    const struct {
        const char* name;
        const char* made;       // the statements that make the database
        const char* refusal;    // in the message
    } cases[] = {
        {"another program's table", "CREATE TABLE measurements (reading DOUBLE PRECISION)", "another program"},
        {"another program's mark",
         "CREATE TABLE sdl_sfml_bench_history (application_id INTEGER, schema_version INTEGER);"
         "INSERT INTO sdl_sfml_bench_history VALUES (7, 1)",
         "another program"},
        {"a newer schema",
         "CREATE TABLE sdl_sfml_bench_history (application_id INTEGER, schema_version INTEGER);"
         "INSERT INTO sdl_sfml_bench_history VALUES (1397966402, 2)",
         "newer"},
    };
    for (const auto& c : cases) {
        const std::string location = NewDatabase();
        QueryValue(location, c.made);
        const std::string tablesBefore =
            QueryValue(location, "SELECT string_agg(table_name, ',' ORDER BY table_name) FROM "
                                 "information_schema.tables WHERE table_schema = 'public'");
        std::string error;
        EXPECT_FALSE(OpenHistoryStore(location, error)) << c.name;
        EXPECT_NE(error.find(c.refusal), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(OpenHistoryStoreToRead(location, error)) << c.name;
        EXPECT_EQ(QueryValue(location, "SELECT string_agg(table_name, ',' ORDER BY table_name) FROM "
                                       "information_schema.tables WHERE table_schema = 'public'"),
                  tablesBefore)
            << c.name;
    }
}

// A server that cannot be used is a usage error found before the first
// window: one line, status 2, no export written, and no password shown.
TEST(Server, AnAddressThatCannotBeUsedIsOneLineAndStatusTwo)
{
    const TestServer& server = TheTestServer();
    const std::string wrongPassword = "not-the-Pa55word";
    const struct {
        const char* name;
        std::string uri;
        std::vector<std::string> environment;
    } cases[] = {
        {"a port where no server listens", "postgresql://bench@127.0.0.1:1/bench", {}},
        {"an unknown host", "postgresql://bench@no-such-host.invalid/bench", {}},
        {"a wrong password", "postgresql://bench:" + wrongPassword + "@127.0.0.1:" + server.port + "/bench",
         {"PGPASSWORD"}},
        {"no password at all", "postgresql://bench@127.0.0.1:" + server.port + "/bench", {"PGPASSWORD", "PGPASSFILE=/nonexistent"}},
        {"a database that does not exist", "postgresql://bench@127.0.0.1:" + server.port + "/no_such_database", {}},
        {"a URI that is not one", "postgresql://bench@127.0.0.1:" + server.port + "/bench?sslmode=sometimes", {}},
        // libpq's complaint about a URI it cannot read quotes the part it
        // stopped at, or the whole URI.
        {"a password that is not percent-encoded", "postgresql://bench:" + wrongPassword + "%zz@127.0.0.1/bench", {}},
        {"a password beside a host left open",
         "postgresql://bench:" + wrongPassword + "@[::1:" + server.port + "/bench", {}},
        {"a password parameter that is not percent-encoded",
         "postgresql://bench@127.0.0.1/bench?password=" + wrongPassword + "%zz", {}},
        {"a password parameter after another",
         "postgresql://bench@127.0.0.1/bench?sslmode=require&password=" + wrongPassword + "%zz", {}},
        {"a password of one asterisk, which its mask holds again", "postgresql://bench:*@[::1/bench", {}},
    };
    for (const auto& c : cases) {
        ScopedWorkDir dir(InputFilesWithout(""));
        ProgramCall call;
        call.arguments = {"--runs", "2", "--seconds", "0.1", "--tests", "static-text", "--no-wait", "--json", "out.json",
                          "--save", c.uri};
        call.environment = c.environment;
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        EXPECT_EQ(run.status, 2) << c.name << "\n" << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << c.name << "\n" << run.errors;
        EXPECT_EQ(run.errors.rfind("sdl-sfml-bench: ", 0), 0u) << c.name << "\n" << run.errors;
        EXPECT_TRUE(run.output.empty()) << c.name << "\n" << run.output;
        EXPECT_FALSE(fs::exists("out.json")) << c.name;
        EXPECT_EQ(run.errors.find(wrongPassword), std::string::npos) << c.name;
        EXPECT_EQ(run.errors.find(server.password), std::string::npos) << c.name;
    }
}

// A runner's password, in the URI, in the environment or in libpq's
// password file, is never written anywhere: not in the report, the JSON,
// the history's rows or a message, and not on the command line when it
// came from the environment or the file.
TEST(Server, ThePasswordIsNeverShown)
{
    const TestServer& server = TheTestServer();
    const std::string database = NewDatabase();
    const std::string name = database.substr(database.rfind('/') + 1);
    const std::string password = "Runner-s3cret-7f2a";
    QueryValue(server.url, "DROP ROLE IF EXISTS runner_" + name);
    QueryValue(server.url, "CREATE ROLE runner_" + name + " LOGIN PASSWORD '" + password + "'");
    QueryValue(server.url, "ALTER DATABASE " + name + " OWNER TO runner_" + name);
    const std::string address = "127.0.0.1:" + server.port + "/" + name;
    const std::string user = "runner_" + name;

    char folder[] = "/tmp/password-test.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string passwordFile = std::string(folder) + "/pgpass";
    std::ofstream(passwordFile) << "127.0.0.1:" << server.port << ":" << name << ":" << user << ":" << password << "\n";
    fs::permissions(passwordFile, fs::perms::owner_read | fs::perms::owner_write);

    const struct {
        const char* name;
        std::string uri;
        std::vector<std::string> environment;
        bool onTheCommandLine;
    } cases[] = {
        {"in the URI", "postgresql://" + user + ":" + password + "@" + address, {"PGPASSWORD"}, true},
        {"in the environment", "postgresql://" + user + "@" + address, {"PGPASSWORD=" + password}, false},
        {"in the password file", "postgres://" + user + "@" + address, {"PGPASSWORD", "PGPASSFILE=" + passwordFile},
         false},
    };
    for (const auto& c : cases) {
        ScopedWorkDir dir(InputFilesWithout(""));
        ProgramCall call;
        call.arguments = {"--runs", "2", "--seconds", "0.1", "--tests", "static-text", "--no-wait", "--json",
                          "out.json", "--save", c.uri, "--verbose"};
        call.environment = c.environment;
        call.input = Input::Closed;
        std::string commandLine;
        call.watch = [&commandLine](const WatchedProgram& program) {
            std::ifstream file("/proc/" + std::to_string(program.pid) + "/cmdline");
            const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (!line.empty())
                commandLine = line;
        };
        const ProgramRun run = RunProgram(call);
        ASSERT_EQ(run.status, 0) << c.name << "\n" << run.errors;
        std::ifstream json("out.json");
        const std::string exported((std::istreambuf_iterator<char>(json)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(exported.empty()) << c.name;
        for (const std::string* text : {&run.output, &run.errors, &exported})
            EXPECT_EQ(text->find(password), std::string::npos) << c.name;
        EXPECT_NE(commandLine.find("--save"), std::string::npos) << c.name << ": the command line was read";
        EXPECT_EQ(commandLine.find(password) != std::string::npos, c.onTheCommandLine) << c.name;
    }
    for (const char* table : {"measurements", "trials", "ratios"})
        EXPECT_EQ(QueryValue(server.url.substr(0, server.url.rfind('/') + 1) + name,
                             std::string("SELECT count(*) FROM ") + table + " t WHERE t::text LIKE '%" + password + "%'"),
                  "0")
            << table;
    EXPECT_EQ(QueryValue(server.url.substr(0, server.url.rfind('/') + 1) + name, "SELECT count(*) FROM measurements"),
              "3");
    fs::remove_all(folder);
}

}  // namespace

namespace {

int MeasurementsIn(const std::string& path)
{
    SQLite::Database database(path, SQLite::OPEN_READONLY);
    return database.execAndGet("SELECT count(*) FROM measurements").getInt();
}

}  // namespace

// The measurement modes keep every measurement in a history without being
// asked: $XDG_DATA_HOME/sdl-sfml-bench/history.db, or under ~/.local/share
// where XDG_DATA_HOME is unset, made on first use. The report says where
// its intervals came from while the history is too short for the spread.
// --no-save keeps none; a single run saves nothing unless told to.
TEST(History, TheMeasurementModesKeepAHistoryWithoutBeingAsked)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::string here = fs::current_path().string();
    const std::vector<std::string> measure = {"--runs", "2", "--seconds", "0.2", "--tests", "static-text", "--no-wait"};
    const std::string dataHome = "XDG_DATA_HOME=" + here + "/data";
    const std::string history = here + "/data/sdl-sfml-bench/history.db";

    ProgramRun run = RunProgram(BENCH_PROGRAM, measure, {dataHome}, Input::Pipe, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_TRUE(fs::exists(history)) << run.errors;
    EXPECT_EQ(MeasurementsIn(history), 1);
    EXPECT_EQ(run.output.rfind("Intervals from this measurement alone: the history holds no earlier measurement of "
                               "this kind on this machine, as long as this one; from 5 on they are drawn from the machine's "
                               "spread (5 more).\n",
                               0),
              0u)
        << run.output;

    std::vector<std::string> labelled = measure;
    labelled.insert(labelled.end(), {"--label", "first"});
    run = RunProgram(BENCH_PROGRAM, labelled, {dataHome}, Input::Pipe, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(MeasurementsIn(history), 2);
    EXPECT_NE(run.output.find("    since "), std::string::npos) << "the change since the first\n" << run.output;
    run = RunProgram(BENCH_PROGRAM, measure, {dataHome}, Input::Pipe, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("the history holds 1 earlier measurement of this kind on this machine, as long as this "
                              "one; from 5 on they "
                              "are drawn from the machine's spread (4 more)"),
              std::string::npos)
        << "a label is a kind of its own\n" << run.output;
    // Another version's measurements and those made to a precision goal are
    // not of this kind either: with the two unlabelled ones marked so, none
    // is left.
    {
        SQLite::Database database(history, SQLite::OPEN_READWRITE);
        database.exec("UPDATE measurements SET program_version = '0.0.1' WHERE rowid = "
                      "(SELECT min(rowid) FROM measurements)");
        database.exec("UPDATE measurements SET kind = 'precision' WHERE rowid = (SELECT max(rowid) FROM measurements)");
    }
    run = RunProgram(BENCH_PROGRAM, measure, {dataHome}, Input::Pipe, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("the history holds no earlier measurement of this kind"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("    since "), std::string::npos) << "still the change since the last\n" << run.output;

    std::vector<std::string> unsaved = measure;
    unsaved.push_back("--no-save");
    run = RunProgram(BENCH_PROGRAM, unsaved, {dataHome}, Input::Pipe, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(MeasurementsIn(history), 4);
    EXPECT_EQ(run.output.find("Intervals from this measurement alone"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("since"), std::string::npos) << run.output;

    run = RunProgram(BENCH_PROGRAM, {"--seconds", "0.2", "--tests", "static-text", "--no-wait"}, {dataHome},
                     Input::Pipe, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(MeasurementsIn(history), 4) << "a single run is saved only when asked";

    run = RunProgram(BENCH_PROGRAM, measure, {"XDG_DATA_HOME", "HOME=" + here + "/home"}, Input::Pipe, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(MeasurementsIn(here + "/home/.local/share/sdl-sfml-bench/history.db"), 1);
}

// The program saves to either store and reads it back the same way: the
// change since the measurement before, the history's page, and copies
// between the two stores that keep each measurement once, however often
// they are made.
TEST_P(Stores, TheProgramSavesShowsAndCopiesItsHistory)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::vector<std::string> measure = {"--runs", "2", "--seconds", "0.2", "--tests", "static-text",
                                              "--no-wait", "--save", location, "--label", "nightly"};
    for (int saves = 1; saves <= 2; ++saves) {
        const ProgramRun run = RunProgram(BENCH_PROGRAM, measure, {}, Input::Closed, "", 60);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.output.find("    since ") != std::string::npos, saves == 2) << run.output;
    }
    ProgramRun run = RunProgram(BENCH_PROGRAM, {"--show-history", location, "--html", "page.html"}, {}, Input::Closed,
                                "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    std::ifstream page("page.html");
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("nightly"), std::string::npos) << "the label on the page";

    // Into the other store and back: each measurement once, as it was.
    const std::string other = GetParam() == StoreKind::kFile ? NewDatabase() : directory + "/copy.db";
    for (const auto& [from, to, added, there] :
         std::vector<std::tuple<std::string, std::string, int, int>>{
             {location, other, 2, 0}, {location, other, 0, 2}, {other, location, 0, 2}}) {
        run = RunProgram(BENCH_PROGRAM, {"--copy-history", from, to}, {}, Input::Closed, "", 60);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.output.find("copied " + std::to_string(added) + " measurement"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("; " + std::to_string(there) + " were there already"), std::string::npos)
            << run.output;
    }
    std::string error;
    const std::unique_ptr<HistoryStore> original = OpenHistoryStoreToRead(location, error);
    const std::unique_ptr<HistoryStore> copy = OpenHistoryStoreToRead(other, error);
    ASSERT_TRUE(original && copy) << error;
    ASSERT_EQ(copy->MeasurementIds(), original->MeasurementIds());
    for (const std::string& id : original->MeasurementIds()) {
        const StoredRows a = *original->Rows(id), b = *copy->Rows(id);
        EXPECT_EQ(b.measurement.document, a.measurement.document);
        EXPECT_EQ(b.measurement.label, a.measurement.label);
        EXPECT_EQ(b.measurement.machineKey, a.measurement.machineKey);
        ASSERT_EQ(b.trials.size(), a.trials.size());
        for (size_t t = 0; t < a.trials.size(); ++t) {
            EXPECT_EQ(b.trials[t].frameMs, a.trials[t].frameMs);
            EXPECT_EQ(b.trials[t].seconds, a.trials[t].seconds);
        }
        ASSERT_EQ(b.ratios.size(), a.ratios.size());
        EXPECT_EQ(b.ratios[0].low, a.ratios[0].low);
        EXPECT_EQ(b.ratios[0].verdict, a.ratios[0].verdict);
    }
    // The copy gives the next measurement its change, as the original would.
    std::vector<std::string> onTheCopy = measure;
    onTheCopy[8] = other;
    run = RunProgram(BENCH_PROGRAM, onTheCopy, {}, Input::Closed, "", 60);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("    since "), std::string::npos) << run.output;
}

// The server gone while the program measures: its exports are written, and
// the save that failed is one line and status 1.
TEST(Server, AServerGoneWhileTheProgramMeasuresIsOneLineAndStatusOne)
{
    const std::string location = NewDatabase();
    ScopedWorkDir dir(InputFilesWithout(""));
    ProgramCall call;
    call.arguments = {"--runs", "2", "--seconds", "0.3", "--tests", "static-text", "--no-wait",
                      "--save", location, "--json", "out.json", "--verbose"};
    call.input = Input::Closed;
    bool crashed = false;
    // Once the program measures, having read the history, before it saves.
    call.watch = [&](const WatchedProgram& program) {
        if (!crashed && program.errors.find("run 1 of 2") != std::string::npos) {
            ServerCommand("crash");
            crashed = true;
        }
    };
    const ProgramRun run = RunProgram(call);
    if (crashed)
        ServerCommand("resume");
    ASSERT_TRUE(crashed) << "the program never measured\n" << run.errors;
    EXPECT_EQ(run.status, 1) << run.errors;
    const std::vector<std::string> lines = SplitLines(run.errors);
    const auto failed = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind("sdl-sfml-bench: cannot save to " + location.substr(0, location.find(':') + 3), 0) == 0;
    });
    EXPECT_EQ(failed, 1) << run.errors;
    std::ifstream json("out.json");
    EXPECT_NO_THROW(nlohmann::json::parse(json)) << "the results file is whole";
    EXPECT_EQ(QueryValue(location, "SELECT count(*) FROM information_schema.tables WHERE table_name = 'measurements'"),
              "1");
    EXPECT_EQ(QueryValue(location, "SELECT count(*) FROM measurements"), "0");
}

// A default history that cannot be written (a home that is read-only, here
// a data directory that cannot be made) is a warning and the measurement
// goes on without it; one that cannot be used (another program's file
// where the history should be) is refused before the first window and left
// as it was, as an asked-for one is; --no-save and --save contradict.
TEST(History, ADefaultHistoryThatCannotBeWrittenIsAWarning)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::string here = fs::current_path().string();
    const std::vector<std::string> measure = {"--runs", "2", "--seconds", "0.2", "--tests", "static-text", "--no-wait"};
    std::ofstream("not-a-directory") << "a file\n";

    ProgramRun run = RunProgram(BENCH_PROGRAM, measure, {"XDG_DATA_HOME=" + here + "/not-a-directory"}, Input::Pipe,
                                "", 60);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("warning: cannot make " + here + "/not-a-directory/sdl-sfml-bench for the history"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.output.find("Test : static text"), std::string::npos) << run.output;

    fs::create_directories("data/sdl-sfml-bench");
    std::ofstream("data/sdl-sfml-bench/history.db") << "not a database, but someone's file\n";
    run = RunProgram(BENCH_PROGRAM, measure, {"XDG_DATA_HOME=" + here + "/data"}, Input::Pipe, "", 60);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "sdl-sfml-bench: " + here + "/data/sdl-sfml-bench/history.db is not an SQLite database\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadWholeFile("data/sdl-sfml-bench/history.db"), "not a database, but someone's file\n");

    std::vector<std::string> both = measure;
    both.insert(both.end(), {"--no-save", "--save", "h.db"});
    run = RunProgram(BENCH_PROGRAM, both, {}, Input::Pipe, "", 60);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, "sdl-sfml-bench: --no-save: not with --save (see --help)\n");
    EXPECT_FALSE(fs::exists("h.db"));
}
