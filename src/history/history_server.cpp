#include "history/history_server.h"

#include "history/connection.h"
#include "history/schema.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace {

// How long a connection waits for a server that does not answer, unless
// the URI says otherwise.
constexpr const char* kConnectTimeoutSeconds = "10";

// Where a server keeps what a file keeps in its application_id and
// user_version.
constexpr const char* kMarkerTable =
    "CREATE TABLE sdl_sfml_bench_history (\n"
    "    application_id INTEGER NOT NULL,\n"
    "    schema_version INTEGER NOT NULL\n"
    ");\n";

// A query's result, cleared when it goes.
class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    PGresult* get() const { return result_; }

private:
    PGresult* result_;
};

// The first line of a libpq message, with each spelling of the password,
// should the message ever repeat it, put out of sight.
std::string FirstLine(const char* message, const std::vector<std::string>& passwords)
{
    std::string line = message ? message : "";
    line = line.substr(0, line.find('\n'));
    for (const std::string& password : passwords)
        if (!password.empty())
            for (size_t at = line.find(password); at != std::string::npos; at = line.find(password, at + 3))
                line.replace(at, password.size(), "***");
    return line.empty() ? "no reason given" : line;
}

std::string FirstLine(const char* message, const std::string& password)
{
    return FirstLine(message, std::vector<std::string>{password});
}

// The password as a URI that libpq cannot read spells it, in its user
// part ("postgresql://user:secret@host") or as a parameter
// ("?password=secret"): libpq's complaint about such a URI may quote it,
// or the whole URI.
std::vector<std::string> PasswordsAsWritten(const std::string& uri)
{
    std::vector<std::string> passwords;
    const size_t scheme = uri.find("://");
    if (scheme != std::string::npos) {
        const size_t begin = scheme + 3;
        const std::string authority = uri.substr(begin, uri.find_first_of("/?", begin) - begin);
        const size_t at = authority.rfind('@');
        const size_t colon = authority.find(':');
        if (at != std::string::npos && colon < at)
            passwords.push_back(authority.substr(colon + 1, at - colon - 1));
    }
    for (size_t at = uri.find("password="); at != std::string::npos; at = uri.find("password=", at + 1))
        if (at > 0 && (uri[at - 1] == '?' || uri[at - 1] == '&')) {
            const size_t begin = at + std::strlen("password=");
            passwords.push_back(uri.substr(begin, uri.find('&', begin) - begin));
        }
    return passwords;
}

// PostgreSQL's own numbers of the types a value is bound as.
constexpr Oid kTextType = 25, kBigIntType = 20, kDoubleType = 701;

// A statement's values as libpq takes them: each as text, or null, and of
// its type.
struct Parameters {
    explicit Parameters(const std::vector<SqlValue>& values)
    {
        for (const SqlValue& value : values)
            std::visit([&](const auto& bound) { Add(bound); }, value);
    }
    void Add(const PackedText& packed) { Add(std::optional<std::string>(packed.text)); }
    void Add(const std::optional<std::string>& text) { Add(text, kTextType); }
    void Add(const std::optional<long long>& whole)
    {
        Add(whole ? std::optional<std::string>(std::to_string(*whole)) : std::nullopt, kBigIntType);
    }
    void Add(const std::optional<double>& real)
    {
        // Every digit, so that the server holds the very double.
        char text[32];
        if (real)
            std::snprintf(text, sizeof text, "%.17g", *real);
        Add(real ? std::optional<std::string>(text) : std::nullopt, kDoubleType);
    }
    void Add(const std::optional<std::string>& text, Oid type)
    {
        texts.push_back(text.value_or(""));
        nulls.push_back(!text);
        types.push_back(type);
    }
    std::vector<const char*> Values() const
    {
        std::vector<const char*> values;
        for (size_t i = 0; i < texts.size(); ++i)
            values.push_back(nulls[i] ? nullptr : texts[i].c_str());
        return values;
    }

    std::vector<std::string> texts;
    std::vector<bool> nulls;
    std::vector<Oid> types;
};

// The result of a statement that succeeded; else throws the server's
// reason, or the connection's where there is no result at all.
Result Succeeded(PGresult* result, PGconn* connection, const std::string& password)
{
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return Result(result);
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const std::string reason = FirstLine(primary ? primary : PQerrorMessage(connection), password);
    PQclear(result);
    throw StoreError(reason);
}

class ServerRows : public SqlRows {
public:
    explicit ServerRows(Result result) : result_(std::move(result)) {}
    bool Next() override { return ++row_ < PQntuples(result_.get()); }
    bool IsNull(const char* column) const override { return PQgetisnull(result_.get(), row_, Column(column)) != 0; }
    std::string Text(const char* column) const override { return PQgetvalue(result_.get(), row_, Column(column)); }
    long long Integer(const char* column) const override { return std::stoll(Text(column)); }
    double Real(const char* column) const override { return std::stod(Text(column)); }
    std::optional<std::string> Unpacked(const char* column) const override { return Text(column); }

private:
    int Column(const char* name) const
    {
        const int column = PQfnumber(result_.get(), name);
        if (column < 0)
            throw StoreError(std::string("the server's answer has no column ") + name);
        return column;
    }
    Result result_;
    int row_ = -1;
};

std::string NumberedPlaceholder(size_t number)
{
    return "$" + std::to_string(number);
}

const Dialect kServerDialect{
    NumberedPlaceholder,
    "seq",
    "seq BIGINT GENERATED ALWAYS AS IDENTITY",
    [](const std::string& text, const std::string& part) { return "strpos(" + text + ", " + part + ") > 0"; },
    [](const std::string& document, const std::vector<const char*>& keys) {
        std::string member = "(" + document + "::json";
        for (size_t key = 0; key < keys.size(); ++key)
            member += std::string(key + 1 < keys.size() ? " -> '" : " ->> '") + keys[key] + "'";
        return member + ")";
    },
    [](const std::string& document, const char* key) {
        return "json_array_elements(" + document + "::json -> '" + key + "')";
    },
    "DOUBLE PRECISION",
    "BIGINT",
    "TEXT",
};

class ServerConnection : public Connection {
public:
    ServerConnection(PGconn* connection, std::string password)
        : connection_(connection), password_(std::move(password))
    {
    }
    ~ServerConnection() override { PQfinish(connection_); }
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    const Dialect& dialect() const override { return kServerDialect; }
    std::unique_ptr<SqlRows> Query(const std::string& sql, const std::vector<SqlValue>& values) override
    {
        return std::make_unique<ServerRows>(Run(sql, values));
    }
    int Execute(const std::string& sql, const std::vector<SqlValue>& values) override
    {
        const std::string changed = PQcmdTuples(Run(sql, values).get());
        return changed.empty() ? 0 : std::stoi(changed);
    }
    void Begin() override
    {
        // A measurement takes a while: a server restarted meanwhile is
        // reached again.
        if (PQstatus(connection_) == CONNECTION_BAD)
            PQreset(connection_);
        Run("BEGIN", {});
    }
    void Commit() override { Run("COMMIT", {}); }
    // Where the connection is gone, the server has dropped the transaction
    // with it.
    void Rollback() noexcept override { PQclear(PQexec(connection_, "ROLLBACK")); }
    // The server's tables are as they were made: one schema so far.
    void MarkWithThisSchema() override {}
    // Runs statements that take no values, one after another.
    void RunScript(const std::string& sql) { Succeeded(PQexec(connection_, sql.c_str()), connection_, password_); }

private:
    Result Run(const std::string& sql, const std::vector<SqlValue>& values)
    {
        const Parameters parameters(values);
        const std::vector<const char*> texts = parameters.Values();
        PGresult* result = PQexecParams(connection_, sql.c_str(), static_cast<int>(texts.size()),
                                        parameters.types.data(), texts.data(), nullptr, nullptr, 0);
        return Succeeded(result, connection_, password_);
    }

    PGconn* connection_;
    std::string password_;  // only to keep it out of the server's messages
};

std::optional<std::string> Option(const PQconninfoOption* options, const char* keyword)
{
    for (const PQconninfoOption* option = options; option && option->keyword; ++option)
        if (std::string(option->keyword) == keyword && option->val && *option->val)
            return std::string(option->val);
    return std::nullopt;
}

// Why the database cannot hold this program's history, made here where it
// has none and toWrite; none where it can.
std::optional<std::string> ProblemWithSchema(ServerConnection& connection, const std::string& name, bool toWrite)
{
    WriteTransaction transaction(connection);
    // One program makes the schema; the others wait for it, then find it.
    connection.Query("SELECT pg_advisory_xact_lock($1)", {Bound(static_cast<long long>(kHistoryApplicationId))});
    const std::unique_ptr<SqlRows> found =
        connection.Query("SELECT to_regclass('sdl_sfml_bench_history') IS NOT NULL AS marked, "
                         "to_regclass('measurements') IS NOT NULL OR to_regclass('trials') IS NOT NULL "
                         "OR to_regclass('ratios') IS NOT NULL AS tables",
                         {});
    found->Next();
    const std::string another = name + " holds a database of another program, not a history of sdl-sfml-bench";
    if (found->Text("marked") == "t") {
        const std::unique_ptr<SqlRows> marker =
            connection.Query("SELECT application_id, schema_version FROM sdl_sfml_bench_history", {});
        const bool marked = marker->Next();
        const long long applicationId = marked ? marker->Integer("application_id") : 0;
        const std::string version = marked ? marker->Text("schema_version") : "";
        if (!marked || marker->Next() || applicationId != kHistoryApplicationId)
            return another;
        if (std::stoi(version) > kHistorySchemaVersion)
            return name + " was written by a newer sdl-sfml-bench (history schema " + version +
                   "; this one reads up to " + std::to_string(kHistorySchemaVersion) + ")";
    } else if (found->Text("tables") == "t") {
        return another;
    } else if (!toWrite) {
        return name + " holds no history of sdl-sfml-bench";
    } else {
        connection.RunScript(kMarkerTable + SchemaOf(kServerDialect));
        connection.Execute("INSERT INTO sdl_sfml_bench_history VALUES ($1, $2)",
                           {Bound(kHistoryApplicationId), Bound(kHistorySchemaVersion)});
    }
    transaction.Commit();
    return std::nullopt;
}

}  // namespace

std::string ServerName(const std::string& uri)
{
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &message);
    PQfreemem(message);
    if (!options)
        return "the PostgreSQL server";
    const std::optional<std::string> user = Option(options, "user");
    const std::string host = Option(options, "host").value_or(Option(options, "hostaddr").value_or("localhost"));
    const std::optional<std::string> port = Option(options, "port");
    const std::string database = Option(options, "dbname").value_or(user.value_or(""));
    PQconninfoFree(options);
    return "postgresql://" + (user ? *user + "@" : "") + host + (port ? ":" + *port : "") + "/" + database;
}

HistoryServer::HistoryServer(const std::string& name, std::unique_ptr<Connection> connection)
    : HistoryStore(name, std::move(connection))
{
}

std::unique_ptr<HistoryServer> HistoryServer::Open(const std::string& uri, std::string& error)
{
    return Connect(uri, true, error);
}

std::unique_ptr<HistoryServer> HistoryServer::OpenToRead(const std::string& uri, std::string& error)
{
    return Connect(uri, false, error);
}

std::unique_ptr<HistoryServer> HistoryServer::Connect(const std::string& uri, bool toWrite, std::string& error)
{
    const std::string name = ServerName(uri);
    char* message = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(uri.c_str(), &message);
    if (!parsed) {
        error = "not a PostgreSQL connection URI: " + FirstLine(message, PasswordsAsWritten(uri));
        PQfreemem(message);
        return nullptr;
    }
    std::string password = Option(parsed, "password").value_or("");
    PQconninfoFree(parsed);

    // The URI's own settings win over these, which come before it.
    const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {kConnectTimeoutSeconds, "sdl-sfml-bench", uri.c_str(), nullptr};
    PGconn* connection = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(connection) != CONNECTION_OK) {
        error = "cannot reach the history at " + name + ": " + FirstLine(PQerrorMessage(connection), password);
        PQfinish(connection);
        return nullptr;
    }
    // From the password file or the environment, the password is the
    // connection's; keep it out of messages all the same.
    if (const char* used = PQpass(connection); password.empty() && used)
        password = used;
    auto server = std::make_unique<ServerConnection>(connection, password);
    try {
        server->Execute("SET client_min_messages = warning", {});
        if (const std::optional<std::string> problem = ProblemWithSchema(*server, name, toWrite)) {
            error = *problem;
            return nullptr;
        }
    } catch (const StoreError& e) {
        error = "cannot use " + name + " as a history: " + e.what();
        return nullptr;
    }
    return std::unique_ptr<HistoryServer>(new HistoryServer(name, std::move(server)));
}
