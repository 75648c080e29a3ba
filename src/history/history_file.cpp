#include "history/history_file.h"

#include "history/connection.h"
#include "history/deflated_text.h"
#include "history/schema.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <type_traits>
#include <variant>

namespace {

// How long a program waits for another that holds the file.
constexpr int kBusyTimeoutMs = 10000;


// Meaningful just after a system call that failed, as later calls may overwrite errno.
std::string Reason()
{
    return std::strerror(errno);
}

// "a/b.db" gives "a", "b.db" gives "." and "/b.db" gives "/", where cutting at the slash would
// leave an empty name.
std::string DirectoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The 15 characters and the literal's closing zero make up the 16 bytes compared. A file that is
// shorter, or cannot be opened, fails the read and counts as not SQLite.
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
        // Open switches the journal before it makes the schema, so a program caught between the
        // two can leave a file that is not empty and yet has no tables or marks. It is accepted,
        // so that Open can finish it.
        if (applicationId == 0 && version == 0 && tables == 0)
            return std::nullopt;
        // Tables without this program's id land here too, so the schema is not made inside a
        // stranger's database.
        if (applicationId != kHistoryApplicationId)
            return path + " is a database of another program, not a history of sdl-sfml-bench";
        // Older schemas pass: Rows reads their frame times as text, and Insert raises the version
        // when it first adds to such a file.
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
    // access sets errno when it refuses, which Reason then puts into words. Write and search
    // permission on the folder are both needed to create a file in it, be it the history or its
    // journal.
    const std::string directory = DirectoryOf(path);
    if (exists && access(path.c_str(), R_OK | W_OK) != 0)
        return "cannot write to " + path + ": " + Reason();
    // The journal of a write lives beside the file.
    if (access(directory.c_str(), W_OK | X_OK) != 0)
        return exists ? "cannot write in " + directory + ", where the history keeps its journal: " + Reason()
                      : "cannot make " + path + ": " + Reason();
    return std::nullopt;
}

// Goes from the cheapest check to the dearest and returns the first problem found. A missing file
// is fine if its folder exists and can be written. An empty file is fine too, as SQLite takes it
// for an empty database, so the header and the contents are checked only above size 0.
std::optional<std::string> ProblemWithPath(const std::string& path)
{
    struct stat status = {};
    const std::string directory = DirectoryOf(path);
    if (stat(path.c_str(), &status) != 0) {
        // Any other error means that the path could not be looked up, which says nothing about
        // whether the file is there.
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
    // A steady clock, so that setting the system's time neither cuts the wait short nor draws it
    // out.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        try {
            database.exec("PRAGMA journal_mode = WAL");
            return;
        } catch (const SQLite::Exception& e) {
            // Errors other than a busy file would not go away by waiting, so they are passed on at
            // once. The deadline is looked at after a failure, so at least one attempt is made.
            if (e.getErrorCode() != SQLITE_BUSY || std::chrono::steady_clock::now() > giveUp)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// SQLite's failure as the history's: its message, and the name of its error
// code, which a failed save gives.
template <typename Action>
auto Guarded(Action&& action) -> decltype(action())
{
    try {
        return action();
    } catch (const SQLite::Exception& e) {
        throw StoreError(e.what(), e.getErrorStr());
    }
}

std::string NumberedPlaceholder(size_t number)
{
    return "?" + std::to_string(number);
}

std::string JsonPath(const std::vector<const char*>& keys)
{
    std::string path = "'$";
    for (const char* key : keys)
        path += std::string(".") + key;
    return path + "'";
}

const Dialect kFileDialect{
    NumberedPlaceholder,
    "rowid",
    "",
    [](const std::string& text, const std::string& part) { return "instr(" + text + ", " + part + ") > 0"; },
    [](const std::string& document, const std::vector<const char*>& keys) {
        return "json_extract(" + document + ", " + JsonPath(keys) + ")";
    },
    [](const std::string& document, const char* key) { return "json_each(" + document + ", " + JsonPath({key}) + ")"; },
    "REAL",
    "INTEGER",
    "BLOB",
};

void Bind(SQLite::Statement& statement, int index, const SqlValue& value)
{
    std::visit(
        [&](const auto& bound) {
            using Value = std::decay_t<decltype(bound)>;
            if constexpr (std::is_same_v<Value, PackedText>) {
                const std::vector<unsigned char> deflated = Deflated(bound.text);
                statement.bind(index, deflated.data(), static_cast<int>(deflated.size()));
            } else if (!bound) {
                statement.bind(index);
            } else if constexpr (std::is_same_v<Value, std::optional<long long>>) {
                statement.bind(index, static_cast<int64_t>(*bound));
            } else {
                statement.bind(index, *bound);
            }
        },
        value);
}

std::unique_ptr<SQLite::Statement> Prepared(SQLite::Database& database, const std::string& sql,
                                            const std::vector<SqlValue>& values)
{
    auto statement = std::make_unique<SQLite::Statement>(database, sql);
    for (size_t i = 0; i < values.size(); ++i)
        Bind(*statement, static_cast<int>(i + 1), values[i]);
    return statement;
}

class FileRows : public SqlRows {
public:
    explicit FileRows(std::unique_ptr<SQLite::Statement> statement) : statement_(std::move(statement)) {}
    bool Next() override
    {
        return Guarded([&] { return statement_->executeStep(); });
    }
    bool IsNull(const char* column) const override { return Column(column).isNull(); }
    std::string Text(const char* column) const override { return Column(column).getString(); }
    long long Integer(const char* column) const override { return Column(column).getInt64(); }
    double Real(const char* column) const override { return Column(column).getDouble(); }
    std::optional<std::string> Unpacked(const char* column) const override
    {
        const SQLite::Column packed = Column(column);
        if (!packed.isBlob())
            return packed.getString();  // a file of the first schema
        return Inflated(packed.getBlob(), static_cast<size_t>(packed.getBytes()));
    }

private:
    SQLite::Column Column(const char* name) const
    {
        return Guarded([&] { return statement_->getColumn(name); });
    }
    std::unique_ptr<SQLite::Statement> statement_;
};

class FileConnection : public Connection {
public:
    explicit FileConnection(std::unique_ptr<SQLite::Database> database) : database_(std::move(database)) {}
    const Dialect& dialect() const override { return kFileDialect; }
    std::unique_ptr<SqlRows> Query(const std::string& sql, const std::vector<SqlValue>& values) override
    {
        return Guarded([&] { return std::make_unique<FileRows>(Prepared(*database_, sql, values)); });
    }
    int Execute(const std::string& sql, const std::vector<SqlValue>& values) override
    {
        return Guarded([&] { return Prepared(*database_, sql, values)->exec(); });
    }
    // The write lock at once: a second program waits for it (busy timeout).
    void Begin() override
    {
        Guarded([&] { database_->exec("BEGIN IMMEDIATE"); });
    }
    void Commit() override
    {
        Guarded([&] { database_->exec("COMMIT"); });
    }
    void Rollback() noexcept override
    {
        try {
            database_->exec("ROLLBACK");
        } catch (const SQLite::Exception&) {
            // Already rolled back by SQLite itself.
        }
    }
    // A file of the first schema keeps its frame times as text, and the
    // program that wrote it reads no other: it is marked as of this schema
    // before the first deflated row goes in.
    void MarkWithThisSchema() override
    {
        Guarded([&] {
            if (database_->execAndGet("PRAGMA user_version").getInt() < kHistoryFileSchemaVersion)
                database_->exec("PRAGMA user_version = " + std::to_string(kHistoryFileSchemaVersion));
        });
    }
    // Another program may have made the schema meanwhile: it is made in the
    // write lock, where it is still missing.
    void MakeSchemaWhereMissing()
    {
        WriteTransaction transaction(*this);
        Guarded([&] {
            if (database_->execAndGet("PRAGMA user_version").getInt() != 0)
                return;
            database_->exec(SchemaOf(kFileDialect));
            database_->exec("PRAGMA application_id = " + std::to_string(kHistoryApplicationId));
            database_->exec("PRAGMA user_version = " + std::to_string(kHistoryFileSchemaVersion));
        });
        transaction.Commit();
    }

private:
    std::unique_ptr<SQLite::Database> database_;
};

}  // namespace

// Unlike ProblemWithPath, this makes the missing folders on the way, and it does not look at what
// an existing file holds. Folders that are already there are no error.
std::optional<std::string> ProblemWritingHistory(const std::string& path)
{
    const std::string directory = DirectoryOf(path);
    std::error_code code;
    std::filesystem::create_directories(directory, code);
    if (code)
        return "cannot make " + directory + " for the history: " + code.message();
    return ProblemWriting(path, access(path.c_str(), F_OK) == 0);
}

HistoryFile::HistoryFile(const std::string& path, std::unique_ptr<Connection> connection)
    : HistoryStore(path, std::move(connection))
{
}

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
        auto connection = std::make_unique<FileConnection>(std::move(database));
        connection->MakeSchemaWhereMissing();
        return HistoryFile(path, std::move(connection));
    } catch (const SQLite::Exception& e) {
        error = "cannot use " + path + " as a history: " + e.getErrorStr();
    } catch (const StoreError& e) {
        error = "cannot use " + path + " as a history: " + e.reason();
    }
    return std::nullopt;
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
        return HistoryFile(path, std::make_unique<FileConnection>(std::move(database)));
    } catch (const SQLite::Exception& e) {
        error = "cannot read " + path + " as a history: " + e.getErrorStr();
    }
    return std::nullopt;
}
