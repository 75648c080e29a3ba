#pragma once

// The history on a PostgreSQL server, which many machines save to at once:
// the file's tables, reached through libpq with a connection URI
// (postgresql://user@host:port/database?sslmode=...), libpq's environment
// variables and its password file. Each measurement is saved in one
// transaction; the schema is made on first use, under a lock that lets one
// program make it while the others wait.

#include "history/history_store.h"

#include <memory>
#include <string>

class HistoryServer : public HistoryStore {
public:
    // Connects and makes the schema where the database has none. Null,
    // with the reason in error (which never holds the password), when the
    // URI is not one, the server cannot be reached or refuses the
    // connection, or the database holds another program's tables of the
    // same names or a newer schema.
    static std::unique_ptr<HistoryServer> Open(const std::string& uri, std::string& error);
    // Connects to a database that holds a history, to read it only.
    static std::unique_ptr<HistoryServer> OpenToRead(const std::string& uri, std::string& error);

private:
    HistoryServer(const std::string& name, std::unique_ptr<Connection> connection);
    static std::unique_ptr<HistoryServer> Connect(const std::string& uri, bool toWrite, std::string& error);
};

// The URI as messages show it: postgresql://user@host:port/database, with
// neither its password nor its other parameters.
std::string ServerName(const std::string& uri);
