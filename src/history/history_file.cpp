#include "history/history_file.h"

#include "history/results_document.h"
#include "history/schema.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

using nlohmann::ordered_json;

namespace {

// How long a program waits for another that holds the file.
constexpr int kBusyTimeoutMs = 10000;


std::string Reason()
{
    return std::strerror(errno);
}

std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool StartsAsSqlite(const std::string& path)
{
    char header[16] = {};
    std::ifstream file(path, std::ios::binary);
    return file.read(header, sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0;
}

// What a file that exists holds, read without changing it: nothing when it
// is this program's history of a schema it reads, or an empty database.
std::optional<std::string> ProblemWithExisting(const std::string& path)
{
    try {
        SQLite::Database database(path, SQLite::OPEN_READONLY);
        database.setBusyTimeout(kBusyTimeoutMs);
        // One statement, so that all three come from one moment: read one by
        // one, they can straddle another program's making of the schema.
        SQLite::Statement header(database,
                                 "SELECT (SELECT application_id FROM pragma_application_id),"
                                 " (SELECT user_version FROM pragma_user_version),"
                                 " (SELECT count(*) FROM sqlite_master)");
        header.executeStep();
        const int applicationId = header.getColumn(0).getInt();
        const int version = header.getColumn(1).getInt();
        const int tables = header.getColumn(2).getInt();
        if (applicationId == 0 && version == 0 && tables == 0)
            return std::nullopt;
        if (applicationId != kHistoryApplicationId)
            return path + " is a database of another program, not a history of sdl-sfml-bench";
        if (version > kHistorySchemaVersion)
            return path + " was written by a newer sdl-sfml-bench (history schema " + std::to_string(version) +
                   "; this one reads up to " + std::to_string(kHistorySchemaVersion) + ")";
        return std::nullopt;
    } catch (const SQLite::Exception& e) {
        return path + " is not a usable SQLite database (" + e.getErrorStr() + ")";
    }
}

// Where the file, or the folder that holds it and its journal, cannot be
// written; exists says whether the file is there yet.
std::optional<std::string> ProblemWriting(const std::string& path, bool exists)
{
    const std::string directory = DirectoryOf(path);
    if (exists && access(path.c_str(), R_OK | W_OK) != 0)
        return "cannot write to " + path + ": " + Reason();
    // The journal of a write lives beside the file.
    if (access(directory.c_str(), W_OK | X_OK) != 0)
        return exists ? "cannot write in " + directory + ", where the history keeps its journal: " + Reason()
                      : "cannot make " + path + ": " + Reason();
    return std::nullopt;
}

std::optional<std::string> ProblemWithPath(const std::string& path)
{
    struct stat status = {};
    const std::string directory = DirectoryOf(path);
    if (stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT)
            return "cannot use " + path + ": " + Reason();
        struct stat directoryStatus = {};
        if (stat(directory.c_str(), &directoryStatus) != 0 || !S_ISDIR(directoryStatus.st_mode))
            return "cannot make " + path + ": no directory " + directory;
        return ProblemWriting(path, false);
    }
    if (S_ISDIR(status.st_mode))
        return path + " is a directory";
    if (!S_ISREG(status.st_mode))
        return path + " is not a regular file";
    if (status.st_size > 0 && !StartsAsSqlite(path))
        return path + " is not an SQLite database";
    if (const std::optional<std::string> problem = ProblemWriting(path, true))
        return problem;
    if (status.st_size > 0)
        return ProblemWithExisting(path);
    return std::nullopt;
}

// Two programs that open a new file at once can each hold a read lock while
// asking to switch its journal; SQLite then turns one away at once rather
// than after the busy timeout, as waiting would never end. That one tries
// again until the other is done.
void UseWriteAheadLog(SQLite::Database& database)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        try {
            database.exec("PRAGMA journal_mode = WAL");
            return;
        } catch (const SQLite::Exception& e) {
            if (e.getErrorCode() != SQLITE_BUSY || std::chrono::steady_clock::now() > giveUp)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A write transaction that takes the write lock at once, so that a second
// program waits for it (busy timeout) rather than failing halfway.
class WriteTransaction {
public:
    explicit WriteTransaction(SQLite::Database& database) : database_(database)
    {
        database_.exec("BEGIN IMMEDIATE");
    }
    ~WriteTransaction()
    {
        if (!committed_) {
            try {
                database_.exec("ROLLBACK");
            } catch (const SQLite::Exception&) {
                // Already rolled back by SQLite itself.
            }
        }
    }
    void Commit()
    {
        database_.exec("COMMIT");
        committed_ = true;
    }

private:
    SQLite::Database& database_;
    bool committed_ = false;
};

std::string KindOf(const ordered_json& document)
{
    const ordered_json& settings = document.at("settings");
    if (settings.value("sweep", false))
        return "sweep";
    if (document.contains("precision"))
        return "precision";
    return settings.value("runs", 1) > 1 ? "runs" : "single";
}

void InsertTrials(SQLite::Database& database, const std::string& id, const std::string& test, int sprites,
                  const ordered_json& runs, const std::vector<std::string>& sides)
{
    SQLite::Statement insert(database,
                             "INSERT INTO trials (measurement_id, test, sprites, run, side, frames, frames_shown, "
                             "seconds, wall_seconds, frame_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const ordered_json& run : runs)
        for (const std::string& side : sides) {
            if (!run.contains(side))
                continue;
            const ordered_json& trial = run.at(side);
            const ordered_json& times = trial.at("frame_times_ms");
            insert.bind(1, id);
            insert.bind(2, test);
            insert.bind(3, sprites);
            insert.bind(4, run.at("run").get<int>());
            insert.bind(5, side);
            insert.bind(6, trial.at("frames").get<int>());
            insert.bind(7, static_cast<int>(times.size()));
            insert.bind(8, trial.at("seconds").get<double>());
            if (trial.contains("wall_seconds"))
                insert.bind(9, trial.at("wall_seconds").get<double>());
            else
                insert.bind(9);
            insert.bind(10, times.dump());
            insert.exec();
            insert.reset();
        }
}

// The document as the history keeps it: each trial's frame times are in
// its row of trials, so they leave the document, which is kept without
// indentation. A 16-run measurement of the five tests then takes some
// 250 KB rather than 1.4 MB.
std::string StoredDocument(ordered_json document)
{
    const auto dropFrameTimes = [](ordered_json& runs) {
        for (ordered_json& run : runs)
            for (auto& [key, trial] : run.items())
                if (trial.is_object())
                    trial.erase("frame_times_ms");
    };
    for (ordered_json& test : document.at("tests")) {
        if (test.contains("points"))
            for (ordered_json& point : test.at("points"))
                dropFrameTimes(point.at("runs"));
        else
            dropFrameTimes(test.at("runs"));
    }
    return document.dump();
}

void InsertRatio(SQLite::Statement& insert, const std::string& id, const std::string& test, int runs,
                 const SavedRatio& ratio, const std::string& verdict)
{
    insert.bind(1, id);
    insert.bind(2, test);
    insert.bind(3, ratio.side);
    insert.bind(4, ratio.baseline);
    insert.bind(5, runs);
    if (ratio.percent)
        insert.bind(6, static_cast<int64_t>(*ratio.percent));
    else
        insert.bind(6);
    if (ratio.interval) {
        insert.bind(7, ratio.interval->first);
        insert.bind(8, ratio.interval->second);
        insert.bind(9, ratio.degreesOfFreedom);
    } else {
        insert.bind(7);
        insert.bind(8);
        insert.bind(9);
    }
    insert.bind(10, verdict);
    insert.exec();
    insert.reset();
}

void InsertRatios(SQLite::Database& database, const std::string& id, const ordered_json& test,
                  const ordered_json& document)
{
    const ordered_json& summary = test.at("summary");
    const int runs = summary.at("runs").get<int>();
    SQLite::Statement insert(database,
                             "INSERT INTO ratios (measurement_id, test, side, baseline, runs, percent, low, high, "
                             "degrees_of_freedom, verdict) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::string name = test.at("name").get<std::string>();
    for (const SummaryRatio& ratio : RatiosOfSummary(document, summary, runs))
        InsertRatio(insert, id, name, runs, ratio.ratio, ratio.verdict);
}

// A query of one measurement's rows of one test.
SQLite::Statement RowsOfTest(SQLite::Database& database, const char* sql, const std::string& id,
                             const std::string& test)
{
    SQLite::Statement statement(database, sql);
    statement.bind(1, id);
    statement.bind(2, test);
    return statement;
}

}  // namespace

std::string MachineKey(const ordered_json& environment)
{
    std::string key;
    for (const char* field : {"cpu_model", "gl_renderer", "sdl_version", "sdl_ttf_version", "sdl_gfx_version",
                              "sfml_version", "kernel"}) {
        const auto found = environment.find(field);
        key += (key.empty() ? "" : "; ") + std::string(field) + "=" +
               (found != environment.end() && found->is_string() ? found->get<std::string>() : "");
    }
    return key;
}

std::string NewMeasurementId()
{
    std::random_device source;
    std::ostringstream id;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
        id << part;
    }
    return id.str();
}

std::optional<std::string> ProblemWritingHistory(const std::string& path)
{
    const std::string directory = DirectoryOf(path);
    std::error_code code;
    std::filesystem::create_directories(directory, code);
    if (code)
        return "cannot make " + directory + " for the history: " + code.message();
    return ProblemWriting(path, access(path.c_str(), F_OK) == 0);
}

HistoryFile::HistoryFile(std::string path, std::unique_ptr<SQLite::Database> database)
    : path_(std::move(path)), database_(std::move(database))
{
}

HistoryFile::HistoryFile(HistoryFile&&) noexcept = default;
HistoryFile& HistoryFile::operator=(HistoryFile&&) noexcept = default;
HistoryFile::~HistoryFile() = default;

std::optional<HistoryFile> HistoryFile::Open(const std::string& path, std::string& error)
{
    if (const std::optional<std::string> problem = ProblemWithPath(path)) {
        error = *problem;
        return std::nullopt;
    }
    try {
        auto database = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        database->setBusyTimeout(kBusyTimeoutMs);
        UseWriteAheadLog(*database);
        database->exec("PRAGMA foreign_keys = ON");
        WriteTransaction transaction(*database);
        // Another program may have made the schema meanwhile.
        if (database->execAndGet("PRAGMA user_version").getInt() == 0) {
            database->exec(kSchema);
            database->exec("PRAGMA application_id = " + std::to_string(kHistoryApplicationId));
            database->exec("PRAGMA user_version = " + std::to_string(kHistorySchemaVersion));
        }
        transaction.Commit();
        return HistoryFile(path, std::move(database));
    } catch (const SQLite::Exception& e) {
        error = "cannot use " + path + " as a history: " + e.getErrorStr();
        return std::nullopt;
    }
}

std::optional<HistoryFile> HistoryFile::OpenToRead(const std::string& path, std::string& error)
{
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0) {
        error = "cannot read " + path + ": " + Reason();
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode) || status.st_size == 0 || !StartsAsSqlite(path)) {
        error = path + " is not a history of sdl-sfml-bench";
        return std::nullopt;
    }
    if (const std::optional<std::string> problem = ProblemWithExisting(path)) {
        error = *problem;
        return std::nullopt;
    }
    try {
        auto database = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READONLY);
        database->setBusyTimeout(kBusyTimeoutMs);
        if (database->execAndGet("PRAGMA application_id").getInt() != kHistoryApplicationId) {
            error = path + " is an empty database, not a history of sdl-sfml-bench";
            return std::nullopt;
        }
        return HistoryFile(path, std::move(database));
    } catch (const SQLite::Exception& e) {
        error = "cannot read " + path + " as a history: " + e.getErrorStr();
    }
    return std::nullopt;
}

std::vector<SavedMeasurement> HistoryFile::Measurements() const
{
    std::vector<SavedMeasurement> measurements;
    SQLite::Statement rows(*database_,
                           "SELECT m.id, m.started, m.program_version, m.machine_key, m.kind, m.label, m.seconds, "
                           "m.sprites, r.test, r.side, r.baseline, r.runs, r.percent, r.low, r.high, "
                           "r.degrees_of_freedom FROM measurements m LEFT JOIN ratios r ON r.measurement_id = m.id "
                           "ORDER BY m.started, m.rowid, r.rowid");
    while (rows.executeStep()) {
        if (measurements.empty() || measurements.back().id != rows.getColumn(0).getString()) {
            SavedMeasurement& m = measurements.emplace_back();
            m.id = rows.getColumn(0).getString();
            m.started = rows.getColumn(1).getString();
            m.programVersion = rows.getColumn(2).getString();
            m.machineKey = rows.getColumn(3).getString();
            m.kind = rows.getColumn(4).getString();
            if (!rows.getColumn(5).isNull())
                m.label = rows.getColumn(5).getString();
            m.seconds = rows.getColumn(6).getDouble();
            m.sprites = rows.getColumn(7).getInt();
        }
        if (rows.getColumn(8).isNull())
            continue;
        SavedMeasurement& m = measurements.back();
        SavedMeasurement::Ratio& saved = m.ratios.emplace_back();
        saved.test = rows.getColumn(8).getString();
        saved.ratio.side = rows.getColumn(9).getString();
        saved.ratio.baseline = rows.getColumn(10).getString();
        m.runs = rows.getColumn(11).getInt();
        if (!rows.getColumn(12).isNull())
            saved.ratio.percent = rows.getColumn(12).getInt64();
        if (!rows.getColumn(13).isNull()) {
            saved.ratio.interval = std::make_pair(rows.getColumn(13).getDouble(), rows.getColumn(14).getDouble());
            saved.ratio.degreesOfFreedom = rows.getColumn(15).getDouble();
        }
    }
    return measurements;
}

std::optional<SavedTest> HistoryFile::Earlier(const std::string& test, const HistoryQuery& query) const
{
    std::vector<SavedTest> newest = Newest(test, query, 1);
    if (newest.empty())
        return std::nullopt;
    return std::move(newest.front());
}

std::vector<SavedTest> HistoryFile::Newest(const std::string& test, const HistoryQuery& query, int count,
                                           bool ratesOnly) const
{
    SQLite::Statement find(*database_,
                           "SELECT m.id, m.started, m.label FROM measurements m "
                           "WHERE m.machine_key = ? AND m.seconds = ? AND m.sprites = ? AND m.allocator = ? "
                           "AND m.kind != 'sweep' AND (? IS NULL OR m.label = ?) "
                           "AND (? IS NULL OR (m.program_version = ? AND m.kind = 'runs')) "
                           "AND (? = 0 OR m.label IS ?) "
                           "AND EXISTS (SELECT 1 FROM ratios r WHERE r.measurement_id = m.id AND r.test = ?) "
                           "ORDER BY m.started DESC, m.rowid DESC LIMIT ?");
    find.bind(1, query.machineKey);
    find.bind(2, query.seconds);
    find.bind(3, query.sprites);
    find.bind(4, query.allocator);
    if (query.baselineLabel) {
        find.bind(5, *query.baselineLabel);
        find.bind(6, *query.baselineLabel);
    }
    if (query.programVersion) {
        find.bind(7, *query.programVersion);
        find.bind(8, *query.programVersion);
    }
    find.bind(9, query.exactLabel ? 1 : 0);
    if (query.exactLabel && *query.exactLabel)
        find.bind(10, **query.exactLabel);
    find.bind(11, test);
    find.bind(12, count);
    std::vector<SavedTest> found;
    while (find.executeStep()) {
        std::optional<std::string> label;
        if (!find.getColumn(2).isNull())
            label = find.getColumn(2).getString();
        found.push_back(LoadTest(find.getColumn(0).getString(), find.getColumn(1).getString(), label, test, ratesOnly));
    }
    return found;
}

SavedTest HistoryFile::LoadTest(const std::string& id, const std::string& started,
                                const std::optional<std::string>& label, const std::string& test,
                                bool ratesOnly) const
{
    SavedTest saved;
    saved.measurementId = id;
    saved.started = started;
    saved.label = label;

    SQLite::Statement trials = RowsOfTest(*database_,
                                          "SELECT side, frames_shown, seconds FROM trials WHERE measurement_id = ? "
                                          "AND test = ? ORDER BY run, rowid",
                                          saved.measurementId, test);
    while (trials.executeStep()) {
        const std::string side = trials.getColumn(0).getString();
        const double seconds = trials.getColumn(2).getDouble();
        const double rate = seconds > 0 ? trials.getColumn(1).getInt() / seconds : 0;
        auto found = std::find_if(saved.rates.begin(), saved.rates.end(),
                                  [&](const auto& entry) { return entry.first == side; });
        if (found == saved.rates.end())
            found = saved.rates.insert(saved.rates.end(), {side, {}});
        found->second.push_back(rate);
    }
    if (ratesOnly)
        return saved;

    SQLite::Statement ratios = RowsOfTest(*database_,
                                          "SELECT side, baseline, percent, low, high, degrees_of_freedom FROM ratios "
                                          "WHERE measurement_id = ? AND test = ? ORDER BY rowid",
                                          saved.measurementId, test);
    while (ratios.executeStep()) {
        SavedRatio ratio;
        ratio.side = ratios.getColumn(0).getString();
        ratio.baseline = ratios.getColumn(1).getString();
        if (!ratios.getColumn(2).isNull())
            ratio.percent = ratios.getColumn(2).getInt64();
        if (!ratios.getColumn(3).isNull()) {
            ratio.interval = std::make_pair(ratios.getColumn(3).getDouble(), ratios.getColumn(4).getDouble());
            ratio.degreesOfFreedom = ratios.getColumn(5).getDouble();
        }
        saved.ratios.push_back(std::move(ratio));
    }

    // The machine's speed then and each side's rate with its interval, from
    // the test's summary in the document (results from before the blit
    // probe, or before the sides' intervals, have none).
    SQLite::Statement summary = RowsOfTest(*database_,
                                           "SELECT json_extract(t.value, '$.summary') "
                                           "FROM measurements m, json_each(m.document, '$.tests') t "
                                           "WHERE m.id = ? AND json_extract(t.value, '$.name') = ?",
                                           saved.measurementId, test);
    const ordered_json summaryJson = summary.executeStep() && !summary.getColumn(0).isNull()
                                         ? ordered_json::parse(summary.getColumn(0).getString(), nullptr, false)
                                         : ordered_json();
    ReadTestSummary(summaryJson, saved);
    return saved;
}

bool HistoryFile::Save(const std::string& text, const std::optional<std::string>& label, std::string& error)
{
    try {
        const ordered_json document = ordered_json::parse(text);
        const std::string id = document.at("measurement_id").get<std::string>();
        const ordered_json& settings = document.at("settings");
        const ordered_json& environment = document.at("environment");
        std::string sides;
        for (const std::string& key : SideKeys(document))
            sides += (sides.empty() ? "" : ",") + key;

        WriteTransaction transaction(*database_);
        SQLite::Statement insert(*database_,
                                 "INSERT OR IGNORE INTO measurements (id, started, program_version, label, "
                                 "machine_key, kind, seconds, sprites, warmup, sides, allocator, interrupted, "
                                 "document) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, id);
        insert.bind(2, document.at("started").get<std::string>());
        insert.bind(3, document.at("program").at("version").get<std::string>());
        if (label)
            insert.bind(4, *label);
        else
            insert.bind(4);
        insert.bind(5, MachineKey(environment));
        insert.bind(6, KindOf(document));
        insert.bind(7, settings.at("seconds").get<double>());
        insert.bind(8, settings.at("sprites").get<int>());
        insert.bind(9, settings.value("warmup", 0));
        insert.bind(10, sides);
        insert.bind(11, environment.value("allocator", std::string()));
        insert.bind(12, document.value("interrupted", false) ? 1 : 0);
        insert.bind(13, StoredDocument(document));
        if (insert.exec() == 0) {
            // Saved before: a measurement is kept once.
            transaction.Commit();
            return true;
        }
        const std::vector<std::string> keys = SideKeys(document);
        for (const ordered_json& test : document.at("tests")) {
            const std::string name = test.at("name").get<std::string>();
            if (test.contains("points")) {
                for (const ordered_json& point : test.at("points"))
                    InsertTrials(*database_, id, name, point.at("sprites").get<int>(), point.at("runs"), keys);
            } else {
                InsertTrials(*database_, id, name, settings.at("sprites").get<int>(), test.at("runs"), keys);
                InsertRatios(*database_, id, test, document);
            }
        }
        transaction.Commit();
        return true;
    } catch (const SQLite::Exception& e) {
        error = "cannot save to " + path_ + ": " + e.getErrorStr();
    } catch (const nlohmann::json::exception& e) {
        error = "cannot save to " + path_ + ": the results are not whole (" + e.what() + ")";
    }
    return false;
}
