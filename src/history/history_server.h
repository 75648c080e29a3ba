#pragma once

// The history on a PostgreSQL server, which many machines save to at once:
// the file's tables, reached through libpq with a connection URI
// (postgresql://user@host:port/database?sslmode=...), libpq's environment
// variables and its password file. Each measurement is saved in one
// transaction; the schema is made on first use, under a lock that lets one
// program make it while the others wait.

#include "history/history_store.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;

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

    ~HistoryServer() override;
    HistoryServer(const HistoryServer&) = delete;
    HistoryServer& operator=(const HistoryServer&) = delete;

    const std::string& name() const override { return name_; }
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
    HistoryServer(std::string name, std::string password, pg_conn* connection);
    static std::unique_ptr<HistoryServer> Connect(const std::string& uri, bool toWrite, std::string& error);
    std::string name_;
    std::string password_;  // only to keep it out of the server's messages
    pg_conn* connection_;
};

// The URI as messages show it: postgresql://user@host:port/database, with
// neither its password nor its other parameters.
std::string ServerName(const std::string& uri);
