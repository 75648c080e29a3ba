/*
 * Chooses the kind of store from the location's prefix alone and leaves the opening, with its
 * error text, to that class, so that callers hold a HistoryStore either way.
 */
#include "history/open_store.h"

#include "history/history_file.h"
#include "history/history_server.h"

bool IsServerLocation(const std::string& location)
{
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<HistoryStore> OpenHistoryStore(const std::string& location, std::string& error)
{
    if (IsServerLocation(location))
        return HistoryServer::Open(location, error);
    std::optional<HistoryFile> file = HistoryFile::Open(location, error);
    return file ? std::make_unique<HistoryFile>(std::move(*file)) : nullptr;
}

std::unique_ptr<HistoryStore> OpenHistoryStoreToRead(const std::string& location, std::string& error)
{
    if (IsServerLocation(location))
        return HistoryServer::OpenToRead(location, error);
    std::optional<HistoryFile> file = HistoryFile::OpenToRead(location, error);
    return file ? std::make_unique<HistoryFile>(std::move(*file)) : nullptr;
}
