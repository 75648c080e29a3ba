/*
 * Finds the running PostgreSQL server through a folder of one-line files and runs single
 * statements on it, each over a connection of its own. TheTestServer reads the folder and exports
 * the password; the other functions go through it first. That is why the URIs can leave the
 * password out: libpq takes it from the environment.
 */
#include "test_server.h"

#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace {

std::string FirstLineOf(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    if (!std::getline(file, line))
        throw std::runtime_error("the test server has no " + path);
    return line;
}

}  // namespace

const TestServer& TheTestServer()
{
    // A static's initializer runs once even when threads race to it; if it throws, the next call
    // runs it again.
    static const TestServer server = [] {
        const char* directory = std::getenv("BENCH_TEST_SERVER");
        if (!directory)
            throw std::runtime_error("BENCH_TEST_SERVER is not set: run the test through ctest, which starts the server");
        TestServer s;
        s.directory = directory;
        s.url = FirstLineOf(s.directory + "/url");
        s.password = FirstLineOf(s.directory + "/password");
        s.port = FirstLineOf(s.directory + "/port");
        s.host = "127.0.0.1";
        setenv("PGPASSWORD", s.password.c_str(), 1);
        return s;
    }();
    return server;
}

std::string NewDatabase()
{
    static std::atomic<int> made{0};
    const TestServer& server = TheTestServer();
    // The process id separates test programs running side by side, the counter separates calls
    // within one: process 4321 gets history_4321_1, then history_4321_2.
    const std::string name = "history_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    // Clears what an earlier process with the same id may have left. DROP and CREATE go separately
    // because PostgreSQL refuses both inside a transaction, which one multi-statement string would
    // be.
    QueryValue(server.url, "DROP DATABASE IF EXISTS " + name);
    QueryValue(server.url, "CREATE DATABASE " + name);
    return "postgresql://bench@" + server.host + ":" + server.port + "/" + name;
}

std::string QueryValue(const std::string& uri, const std::string& sql)
{
    // Called for its side effect: PGPASSWORD must be set before PQconnectdb looks for it.
    TheTestServer();
    PGconn* connection = PQconnectdb(uri.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string reason = PQerrorMessage(connection);
        PQfinish(connection);
        throw std::runtime_error("cannot reach the test server: " + reason);
    }
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    std::string value;
    // Kept as a copy so that the result and connection are freed before the throw.
    std::string failure;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        failure = PQresultErrorMessage(result);
    else if (PQntuples(result) > 0 && PQnfields(result) > 0 && !PQgetisnull(result, 0, 0))
        value = PQgetvalue(result, 0, 0);
    PQclear(result);
    PQfinish(connection);
    if (!failure.empty())
        throw std::runtime_error(sql + ": " + failure);
    return value;
}

void ServerCommand(const std::string& command)
{
    const std::string line = std::string(SCRIPTS_DIR) + "/test_server.sh " + command + " " + TheTestServer().directory;
    if (std::system(line.c_str()) != 0)
        throw std::runtime_error(line + " failed");
}
