#pragma once

// The PostgreSQL server that CTest starts for the tests that need one
// (scripts/test_server.sh, the fixture "server"): where it is, a fresh
// database on it for each test, and its own queries.

#include <string>

struct TestServer {
    std::string directory;  // the folder scripts/test_server.sh keeps the server's address in
    std::string url;        // its database "bench" over TCP, without the password
    std::string password;   // of its superuser "bench"
    std::string host, port;
};

// The server of BENCH_TEST_SERVER (its folder); the password is put into
// PGPASSWORD for this process and the programs it starts. Throws where the
// tests were not started by CTest, which starts the server.
const TestServer& TheTestServer();

// The URI of a new, empty database on the server, without the password.
std::string NewDatabase();

// The first column of the first row of the query's result on the database
// at uri, as text; empty for no row or null. Throws on failure.
std::string QueryValue(const std::string& uri, const std::string& sql);

// Runs scripts/test_server.sh with the command (crash, resume) on the server.
void ServerCommand(const std::string& command);
