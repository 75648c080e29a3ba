#include "history/history_file.h"

#include "history/deflated_text.h"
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
#include <sstream>
#include <thread>
#include <type_traits>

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
        if (version > kHistoryFileSchemaVersion)
            return path + " was written by a newer sdl-sfml-bench (history schema " + std::to_string(version) +
                   "; this one reads up to " + std::to_string(kHistoryFileSchemaVersion) + ")";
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

// Binds a value, or null where it has none.
template <typename T>
void BindOptional(SQLite::Statement& statement, int index, const std::optional<T>& value)
{
    if (!value)
        statement.bind(index);
    else if constexpr (std::is_same_v<T, long long>)
        statement.bind(index, static_cast<int64_t>(*value));
    else
        statement.bind(index, *value);
}

template <typename T>
std::optional<T> OptionalColumn(const SQLite::Column& column)
{
    if (column.isNull())
        return std::nullopt;
    if constexpr (std::is_same_v<T, std::string>)
        return column.getString();
    else if constexpr (std::is_same_v<T, long long>)
        return static_cast<long long>(column.getInt64());
    else
        return column.getDouble();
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

// Every row's first column, as text.
std::vector<std::string> FirstColumnOf(SQLite::Statement& query)
{
    std::vector<std::string> texts;
    while (query.executeStep())
        texts.push_back(query.getColumn(0).getString());
    return texts;
}

}  // namespace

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
            database->exec("PRAGMA user_version = " + std::to_string(kHistoryFileSchemaVersion));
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
    std::vector<MeasurementRatioRow> rows;
    SQLite::Statement query(*database_,
                            "SELECT m.id, m.started, m.program_version, m.machine_key, m.kind, m.label, m.seconds, "
                            "m.sprites, r.test, r.side, r.baseline, r.runs, r.percent, r.low, r.high, "
                            "r.degrees_of_freedom, json_extract(m.document, '$.environment.libraries') "
                            "FROM measurements m LEFT JOIN ratios r ON r.measurement_id = m.id "
                            "ORDER BY m.started, m.rowid, r.rowid");
    while (query.executeStep()) {
        MeasurementRatioRow& row = rows.emplace_back();
        row.id = query.getColumn(0).getString();
        row.started = query.getColumn(1).getString();
        row.programVersion = query.getColumn(2).getString();
        row.machineKey = query.getColumn(3).getString();
        row.kind = query.getColumn(4).getString();
        row.label = OptionalColumn<std::string>(query.getColumn(5));
        row.seconds = query.getColumn(6).getDouble();
        row.sprites = query.getColumn(7).getInt();
        row.libraries = query.getColumn(16).isNull() ? "" : query.getColumn(16).getString();
        if (query.getColumn(8).isNull())
            continue;
        SavedMeasurement::Ratio& saved = row.ratio.emplace();
        saved.test = query.getColumn(8).getString();
        saved.ratio.side = query.getColumn(9).getString();
        saved.ratio.baseline = query.getColumn(10).getString();
        row.runs = query.getColumn(11).getInt();
        saved.ratio.percent = OptionalColumn<long long>(query.getColumn(12));
        if (!query.getColumn(13).isNull()) {
            saved.ratio.interval = std::make_pair(query.getColumn(13).getDouble(), query.getColumn(14).getDouble());
            saved.ratio.degreesOfFreedom = query.getColumn(15).getDouble();
        }
    }
    return MeasurementsOfRows(rows);
}

std::vector<FoundMeasurement> HistoryFile::Find(const std::string& test, const HistoryQuery& query, int count) const
{
    std::string holding;
    for (size_t side = 0; side < query.holding.size(); ++side)
        holding += "AND instr(',' || m.sides || ',', ?) > 0 ";
    SQLite::Statement find(*database_,
                           "SELECT m.id, m.started, m.label, json_extract(m.document, '$.environment.libraries') "
                           "FROM measurements m WHERE m.machine_key = ? AND m.seconds = ? AND m.sprites = ? AND m.allocator = ? "
                           "AND m.kind != 'sweep' AND (? IS NULL OR m.label = ?) "
                           "AND (? IS NULL OR (m.program_version = ? AND m.kind = 'runs')) "
                           "AND (? = 0 OR m.label IS ?) "
                           "AND EXISTS (SELECT 1 FROM ratios r WHERE r.measurement_id = m.id AND r.test = ?) " +
                               holding + "ORDER BY m.started DESC, m.rowid DESC LIMIT ?");
    find.bind(1, query.machineKey);
    find.bind(2, query.seconds);
    find.bind(3, query.sprites);
    find.bind(4, query.allocator);
    BindOptional(find, 5, query.baselineLabel);
    BindOptional(find, 6, query.baselineLabel);
    BindOptional(find, 7, query.programVersion);
    BindOptional(find, 8, query.programVersion);
    find.bind(9, query.exactLabel ? 1 : 0);
    BindOptional(find, 10, query.exactLabel.value_or(std::nullopt));
    find.bind(11, test);
    int next = 12;
    for (const std::string& side : query.holding)
        find.bind(next++, "," + side + ",");
    find.bind(next, count);
    std::vector<FoundMeasurement> found;
    while (find.executeStep())
        found.push_back({find.getColumn(0).getString(), find.getColumn(1).getString(),
                         OptionalColumn<std::string>(find.getColumn(2)),
                         OptionalColumn<std::string>(find.getColumn(3)).value_or("")});
    return found;
}

std::vector<std::string> HistoryFile::NewestCounts(const std::string& countKey, int sprites, int count) const
{
    SQLite::Statement find(*database_,
                           "SELECT document FROM measurements WHERE kind = 'count' AND machine_key = ? AND sprites = ? "
                           "ORDER BY started DESC, rowid DESC LIMIT ?");
    find.bind(1, countKey);
    find.bind(2, sprites);
    find.bind(3, count);
    return FirstColumnOf(find);
}

std::vector<std::string> HistoryFile::CountDocuments() const
{
    SQLite::Statement all(*database_, "SELECT document FROM measurements WHERE kind = 'count' ORDER BY started, rowid");
    return FirstColumnOf(all);
}

std::vector<TrialTime> HistoryFile::TrialTimes(const std::string& id, const std::string& test) const
{
    SQLite::Statement trials = RowsOfTest(*database_,
                                          "SELECT side, frames_shown, seconds FROM trials WHERE measurement_id = ? "
                                          "AND test = ? ORDER BY run, rowid",
                                          id, test);
    std::vector<TrialTime> times;
    while (trials.executeStep())
        times.push_back({trials.getColumn(0).getString(), trials.getColumn(1).getInt(), trials.getColumn(2).getDouble()});
    return times;
}

std::vector<SavedRatio> HistoryFile::Ratios(const std::string& id, const std::string& test) const
{
    SQLite::Statement rows = RowsOfTest(*database_,
                                        "SELECT side, baseline, percent, low, high, degrees_of_freedom FROM ratios "
                                        "WHERE measurement_id = ? AND test = ? ORDER BY rowid",
                                        id, test);
    std::vector<SavedRatio> ratios;
    while (rows.executeStep()) {
        SavedRatio& ratio = ratios.emplace_back();
        ratio.side = rows.getColumn(0).getString();
        ratio.baseline = rows.getColumn(1).getString();
        ratio.percent = OptionalColumn<long long>(rows.getColumn(2));
        if (!rows.getColumn(3).isNull()) {
            ratio.interval = std::make_pair(rows.getColumn(3).getDouble(), rows.getColumn(4).getDouble());
            ratio.degreesOfFreedom = rows.getColumn(5).getDouble();
        }
    }
    return ratios;
}

std::optional<std::string> HistoryFile::SummaryOfTest(const std::string& id, const std::string& test) const
{
    SQLite::Statement summary = RowsOfTest(*database_,
                                           "SELECT json_extract(t.value, '$.summary') "
                                           "FROM measurements m, json_each(m.document, '$.tests') t "
                                           "WHERE m.id = ? AND json_extract(t.value, '$.name') = ?",
                                           id, test);
    if (!summary.executeStep())
        return std::nullopt;
    return OptionalColumn<std::string>(summary.getColumn(0));
}

bool HistoryFile::Insert(const StoredRows& rows, bool& added, std::string& error)
{
    try {
        WriteTransaction transaction(*database_);
        const MeasurementRow& m = rows.measurement;
        SQLite::Statement insert(*database_,
                                 "INSERT OR IGNORE INTO measurements (id, started, program_version, label, "
                                 "machine_key, kind, seconds, sprites, warmup, sides, allocator, interrupted, "
                                 "document) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, m.id);
        insert.bind(2, m.started);
        insert.bind(3, m.programVersion);
        BindOptional(insert, 4, m.label);
        insert.bind(5, m.machineKey);
        insert.bind(6, m.kind);
        insert.bind(7, m.seconds);
        insert.bind(8, m.sprites);
        insert.bind(9, m.warmup);
        insert.bind(10, m.sides);
        insert.bind(11, m.allocator);
        insert.bind(12, m.interrupted ? 1 : 0);
        insert.bind(13, m.document);
        added = insert.exec() > 0;
        if (added) {
            // A file of the first schema keeps its frame times as text, and
            // the program that wrote it reads no other: it is marked as of
            // this schema before the first deflated row goes in.
            if (database_->execAndGet("PRAGMA user_version").getInt() < kHistoryFileSchemaVersion)
                database_->exec("PRAGMA user_version = " + std::to_string(kHistoryFileSchemaVersion));
            SQLite::Statement trial(*database_,
                                    "INSERT INTO trials (measurement_id, test, sprites, run, side, frames, "
                                    "frames_shown, seconds, wall_seconds, frame_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (const TrialRow& row : rows.trials) {
                trial.bind(1, m.id);
                trial.bind(2, row.test);
                trial.bind(3, row.sprites);
                trial.bind(4, row.run);
                trial.bind(5, row.side);
                trial.bind(6, row.frames);
                trial.bind(7, row.framesShown);
                trial.bind(8, row.seconds);
                BindOptional(trial, 9, row.wallSeconds);
                const std::vector<unsigned char> frameMs = Deflated(row.frameMs);
                trial.bind(10, frameMs.data(), static_cast<int>(frameMs.size()));
                trial.exec();
                trial.reset();
            }
            SQLite::Statement ratio(*database_,
                                    "INSERT INTO ratios (measurement_id, test, side, baseline, runs, percent, low, "
                                    "high, degrees_of_freedom, verdict) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (const RatioRow& row : rows.ratios) {
                ratio.bind(1, m.id);
                ratio.bind(2, row.test);
                ratio.bind(3, row.side);
                ratio.bind(4, row.baseline);
                ratio.bind(5, row.runs);
                BindOptional(ratio, 6, row.percent);
                BindOptional(ratio, 7, row.low);
                BindOptional(ratio, 8, row.high);
                BindOptional(ratio, 9, row.degreesOfFreedom);
                ratio.bind(10, row.verdict);
                ratio.exec();
                ratio.reset();
            }
        }
        transaction.Commit();
        return true;
    } catch (const SQLite::Exception& e) {
        error = "cannot save to " + path_ + ": " + e.getErrorStr();
    }
    return false;
}

std::vector<std::string> HistoryFile::MeasurementIds() const
{
    SQLite::Statement query(*database_, "SELECT id FROM measurements ORDER BY started, rowid");
    return FirstColumnOf(query);
}

std::optional<StoredRows> HistoryFile::Rows(const std::string& id) const
{
    SQLite::Statement measurement(*database_,
                                  "SELECT started, program_version, label, machine_key, kind, seconds, sprites, "
                                  "warmup, sides, allocator, interrupted, document FROM measurements WHERE id = ?");
    measurement.bind(1, id);
    if (!measurement.executeStep())
        return std::nullopt;
    StoredRows rows;
    MeasurementRow& m = rows.measurement;
    m.id = id;
    m.started = measurement.getColumn(0).getString();
    m.programVersion = measurement.getColumn(1).getString();
    m.label = OptionalColumn<std::string>(measurement.getColumn(2));
    m.machineKey = measurement.getColumn(3).getString();
    m.kind = measurement.getColumn(4).getString();
    m.seconds = measurement.getColumn(5).getDouble();
    m.sprites = measurement.getColumn(6).getInt();
    m.warmup = measurement.getColumn(7).getInt();
    m.sides = measurement.getColumn(8).getString();
    m.allocator = measurement.getColumn(9).getString();
    m.interrupted = measurement.getColumn(10).getInt() != 0;
    m.document = measurement.getColumn(11).getString();

    SQLite::Statement trials(*database_,
                             "SELECT test, sprites, run, side, frames, frames_shown, seconds, wall_seconds, frame_ms "
                             "FROM trials WHERE measurement_id = ? ORDER BY rowid");
    trials.bind(1, id);
    while (trials.executeStep()) {
        TrialRow& row = rows.trials.emplace_back();
        row.test = trials.getColumn(0).getString();
        row.sprites = trials.getColumn(1).getInt();
        row.run = trials.getColumn(2).getInt();
        row.side = trials.getColumn(3).getString();
        row.frames = trials.getColumn(4).getInt();
        row.framesShown = trials.getColumn(5).getInt();
        row.seconds = trials.getColumn(6).getDouble();
        row.wallSeconds = OptionalColumn<double>(trials.getColumn(7));
        const SQLite::Column frameMs = trials.getColumn(8);
        if (!frameMs.isBlob()) {
            row.frameMs = frameMs.getString();
            continue;
        }
        const std::optional<std::string> text = Inflated(frameMs.getBlob(), static_cast<size_t>(frameMs.getBytes()));
        if (!text)
            throw SQLite::Exception("the frame times of a trial of measurement " + id + " are damaged");
        row.frameMs = *text;
    }
    SQLite::Statement ratios(*database_,
                             "SELECT test, side, baseline, runs, percent, low, high, degrees_of_freedom, verdict "
                             "FROM ratios WHERE measurement_id = ? ORDER BY rowid");
    ratios.bind(1, id);
    while (ratios.executeStep()) {
        RatioRow& row = rows.ratios.emplace_back();
        row.test = ratios.getColumn(0).getString();
        row.side = ratios.getColumn(1).getString();
        row.baseline = ratios.getColumn(2).getString();
        row.runs = ratios.getColumn(3).getInt();
        row.percent = OptionalColumn<long long>(ratios.getColumn(4));
        row.low = OptionalColumn<double>(ratios.getColumn(5));
        row.high = OptionalColumn<double>(ratios.getColumn(6));
        row.degreesOfFreedom = OptionalColumn<double>(ratios.getColumn(7));
        row.verdict = ratios.getColumn(8).getString();
    }
    return rows;
}
