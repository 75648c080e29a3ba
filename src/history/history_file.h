#pragma once

// The history in an SQLite file: the default store, which needs nothing
// but a folder. In WAL mode with a busy timeout, so that programs saving to
// one file at once all land and a program killed in the middle leaves the
// file whole, the measurement either all there or absent.

#include "history/history_store.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

// The schema of the files this program writes. 1: each trial's frame
// times as text; 2: deflated (deflated_text.h), a third of the room. A file
// of schema 1 is read as it is, and marked as of schema 2 when it takes its
// first measurement of this program.
constexpr int kHistoryFileSchemaVersion = 2;

// Where a history kept without asking cannot be written: its directory
// cannot be made (made here where missing, with its parents), or it or the
// file cannot be written. Nullopt where it can.
std::optional<std::string> ProblemWritingHistory(const std::string& path);

class HistoryFile : public HistoryStore {
public:
    // Opens the file, or makes it with the schema when it does not exist or
    // is empty. Nullopt, with the reason in error and the file as it was,
    // when it is not an SQLite database, is another program's database, has
    // a newer schema, or it or its directory cannot be written.
    static std::optional<HistoryFile> Open(const std::string& path, std::string& error);

    // Opens a history that exists, to read it only. Nullopt, with the reason
    // in error, when the file is missing, is not an SQLite database, is
    // another program's database or an empty one, or has a newer schema.
    static std::optional<HistoryFile> OpenToRead(const std::string& path, std::string& error);

    HistoryFile(HistoryFile&&) noexcept;
    HistoryFile& operator=(HistoryFile&&) noexcept;
    ~HistoryFile() override;

    const std::string& name() const override { return path_; }
    std::vector<SavedMeasurement> Measurements() const override;
    bool Insert(const StoredRows& rows, bool& added, std::string& error) override;
    std::vector<std::string> MeasurementIds() const override;
    std::optional<StoredRows> Rows(const std::string& id) const override;
    std::vector<std::string> NewestCounts(const std::string& countKey, int sprites, int count) const override;
    std::vector<std::string> CountDocuments() const override;

protected:
    std::vector<FoundMeasurement> Find(const std::string& test, const HistoryQuery& query, int count) const override;
    std::vector<TrialTime> TrialTimes(const std::string& id, const std::string& test) const override;
    std::vector<SavedRatio> Ratios(const std::string& id, const std::string& test) const override;
    std::optional<std::string> SummaryOfTest(const std::string& id, const std::string& test) const override;

private:
    HistoryFile(std::string path, std::unique_ptr<SQLite::Database> database);
    std::string path_;
    std::unique_ptr<SQLite::Database> database_;
};
