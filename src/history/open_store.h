#pragma once

// A history by where it is: a PostgreSQL server or an SQLite file.

#include "history/history_store.h"

#include <memory>
#include <string>

// Opens the history at location, a PostgreSQL connection URI
// (postgresql:// or postgres://) or else a file's path, to save to, making
// it where missing. Null, with the reason in error and the history as it
// was, when it cannot be reached, written or used: another program's
// database, or a newer schema.
std::unique_ptr<HistoryStore> OpenHistoryStore(const std::string& location, std::string& error);

// Opens a history that exists, to read it only. Null, with the reason in
// error, when it is missing, another program's database or an empty one,
// or has a newer schema.
std::unique_ptr<HistoryStore> OpenHistoryStoreToRead(const std::string& location, std::string& error);

// Whether the location names a server rather than a file.
bool IsServerLocation(const std::string& location);
