#pragma once

// The history in an SQLite file: the default store, which needs nothing
// but a folder. In WAL mode with a busy timeout, so that programs saving to
// one file at once all land and a program killed in the middle leaves the
// file whole, the measurement either all there or absent.

#include "history/history_store.h"

#include <memory>
#include <optional>
#include <string>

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

private:
    HistoryFile(const std::string& path, std::unique_ptr<Connection> connection);
};
