#include "history/history_server.h"

#include "history/server_schema.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// How long a connection waits for a server that does not answer, unless
// the URI says otherwise.
constexpr const char* kConnectTimeoutSeconds = "10";

// A query's result, cleared when it goes.
class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }

    int rows() const { return PQntuples(result_); }
    std::vector<std::string> firstColumn() const
    {
        std::vector<std::string> texts;
        for (int row = 0; row < rows(); ++row)
            texts.push_back(text(row, 0));
        return texts;
    }
    bool isNull(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
    std::string text(int row, int column) const { return PQgetvalue(result_, row, column); }
    std::optional<std::string> optionalText(int row, int column) const
    {
        return isNull(row, column) ? std::nullopt : std::optional<std::string>(text(row, column));
    }
    int integer(int row, int column) const { return std::stoi(text(row, column)); }
    double real(int row, int column) const { return std::stod(text(row, column)); }
    std::optional<double> optionalReal(int row, int column) const
    {
        return isNull(row, column) ? std::nullopt : std::optional<double>(real(row, column));
    }
    std::optional<long long> optionalInteger(int row, int column) const
    {
        return isNull(row, column) ? std::nullopt : std::optional<long long>(std::stoll(text(row, column)));
    }
    std::string affectedRows() const { return PQcmdTuples(result_); }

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

// A query's parameters as libpq takes them: text, or null.
class Parameters {
public:
    Parameters& add(const std::string& value)
    {
        texts_.push_back(value);
        nulls_.push_back(false);
        return *this;
    }
    Parameters& add(const std::optional<std::string>& value)
    {
        texts_.push_back(value.value_or(""));
        nulls_.push_back(!value);
        return *this;
    }
    Parameters& add(long long value) { return add(std::to_string(value)); }
    Parameters& add(int value) { return add(std::to_string(value)); }
    Parameters& add(double value)
    {
        // Every digit, so that the server holds the very double.
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", value);
        return add(std::string(text));
    }
    template <typename T>
    Parameters& add(const std::optional<T>& value)
    {
        if (value)
            return add(*value);
        texts_.emplace_back();
        nulls_.push_back(true);
        return *this;
    }

    std::vector<const char*> values() const
    {
        std::vector<const char*> values;
        for (size_t i = 0; i < texts_.size(); ++i)
            values.push_back(nulls_[i] ? nullptr : texts_[i].c_str());
        return values;
    }

private:
    std::vector<std::string> texts_;
    std::vector<bool> nulls_;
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
    throw std::runtime_error(reason);
}

// Runs one statement; throws the server's reason where it fails.
Result Checked(PGconn* connection, const std::string& password, const char* sql, const Parameters& parameters = {})
{
    const std::vector<const char*> values = parameters.values();
    PGresult* result = PQexecParams(connection, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                    nullptr, 0);
    return Succeeded(result, connection, password);
}

// Runs statements that take no parameters, one after another.
void CheckedScript(PGconn* connection, const std::string& password, const char* sql)
{
    Succeeded(PQexec(connection, sql), connection, password);
}

std::optional<std::string> Option(const PQconninfoOption* options, const char* keyword)
{
    for (const PQconninfoOption* option = options; option && option->keyword; ++option)
        if (std::string(option->keyword) == keyword && option->val && *option->val)
            return std::string(option->val);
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

HistoryServer::HistoryServer(std::string name, std::string password, pg_conn* connection)
    : name_(std::move(name)), password_(std::move(password)), connection_(connection)
{
}

HistoryServer::~HistoryServer()
{
    PQfinish(connection_);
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
    std::unique_ptr<HistoryServer> server(new HistoryServer(name, password, connection));
    try {
        Checked(connection, password, "SET client_min_messages = warning");
        Checked(connection, password, "BEGIN");
        // One program makes the schema; the others wait for it, then find it.
        Checked(connection, password, "SELECT pg_advisory_xact_lock($1)",
                Parameters().add(static_cast<long long>(kHistoryApplicationId)));
        const Result found = Checked(connection, password,
                                     "SELECT to_regclass('sdl_sfml_bench_history') IS NOT NULL, "
                                     "to_regclass('measurements') IS NOT NULL OR to_regclass('trials') IS NOT NULL "
                                     "OR to_regclass('ratios') IS NOT NULL");
        const bool marked = found.text(0, 0) == "t";
        const bool tables = found.text(0, 1) == "t";
        if (marked) {
            const Result marker =
                Checked(connection, password, "SELECT application_id, schema_version FROM sdl_sfml_bench_history");
            if (marker.rows() != 1 || marker.integer(0, 0) != kHistoryApplicationId)
                error = name + " holds a database of another program, not a history of sdl-sfml-bench";
            else if (marker.integer(0, 1) > kHistorySchemaVersion)
                error = name + " was written by a newer sdl-sfml-bench (history schema " + marker.text(0, 1) +
                        "; this one reads up to " + std::to_string(kHistorySchemaVersion) + ")";
        } else if (tables) {
            error = name + " holds a database of another program, not a history of sdl-sfml-bench";
        } else if (!toWrite) {
            error = name + " holds no history of sdl-sfml-bench";
        } else {
            CheckedScript(connection, password, kServerSchema);
            Checked(connection, password, "INSERT INTO sdl_sfml_bench_history VALUES ($1, $2)",
                    Parameters().add(kHistoryApplicationId).add(kHistorySchemaVersion));
        }
        Checked(connection, password, error.empty() ? "COMMIT" : "ROLLBACK");
    } catch (const std::runtime_error& e) {
        error = "cannot use " + name + " as a history: " + e.what();
    }
    if (!error.empty())
        return nullptr;
    return server;
}

std::vector<SavedMeasurement> HistoryServer::Measurements() const
{
    const Result result = Checked(
        connection_, password_,
        "SELECT m.id, m.started, m.program_version, m.machine_key, m.kind, m.label, m.seconds, m.sprites, r.test, "
        "r.side, r.baseline, r.runs, r.percent, r.low, r.high, r.degrees_of_freedom, "
        "(m.document::json -> 'environment' -> 'libraries')::text FROM measurements m "
        "LEFT JOIN ratios r ON r.measurement_id = m.id ORDER BY m.started, m.seq, r.seq");
    std::vector<MeasurementRatioRow> rows;
    for (int i = 0; i < result.rows(); ++i) {
        MeasurementRatioRow& row = rows.emplace_back();
        row.id = result.text(i, 0);
        row.started = result.text(i, 1);
        row.programVersion = result.text(i, 2);
        row.machineKey = result.text(i, 3);
        row.kind = result.text(i, 4);
        row.label = result.optionalText(i, 5);
        row.seconds = result.real(i, 6);
        row.sprites = result.integer(i, 7);
        row.libraries = result.optionalText(i, 16).value_or("");
        if (result.isNull(i, 8))
            continue;
        SavedMeasurement::Ratio& saved = row.ratio.emplace();
        saved.test = result.text(i, 8);
        saved.ratio.side = result.text(i, 9);
        saved.ratio.baseline = result.text(i, 10);
        row.runs = result.integer(i, 11);
        saved.ratio.percent = result.optionalInteger(i, 12);
        if (!result.isNull(i, 13)) {
            saved.ratio.interval = std::make_pair(result.real(i, 13), result.real(i, 14));
            saved.ratio.degreesOfFreedom = result.real(i, 15);
        }
    }
    return MeasurementsOfRows(rows);
}

std::vector<FoundMeasurement> HistoryServer::Find(const std::string& test, const HistoryQuery& query, int count) const
{
    Parameters parameters;
    parameters.add(query.machineKey)
        .add(query.seconds)
        .add(query.sprites)
        .add(query.allocator)
        .add(query.baselineLabel)
        .add(query.programVersion)
        .add(std::string(query.exactLabel ? "true" : "false"))
        .add(query.exactLabel.value_or(std::nullopt))
        .add(test)
        .add(count);
    std::string holding;
    for (size_t side = 0; side < query.holding.size(); ++side) {
        holding += "AND strpos(',' || m.sides || ',', $" + std::to_string(11 + side) + "::text) > 0 ";
        parameters.add("," + query.holding[side] + ",");
    }
    const std::string sql =
        "SELECT m.id, m.started, m.label, (m.document::json -> 'environment' -> 'libraries')::text "
        "FROM measurements m WHERE m.machine_key = $1 AND m.seconds = $2::float8 AND m.sprites = $3::integer AND m.allocator = $4 "
        "AND m.kind <> 'sweep' AND ($5::text IS NULL OR m.label = $5::text) "
        "AND ($6::text IS NULL OR (m.program_version = $6::text AND m.kind = 'runs')) "
        "AND (NOT $7::boolean OR m.label IS NOT DISTINCT FROM $8::text) "
        "AND EXISTS (SELECT 1 FROM ratios r WHERE r.measurement_id = m.id AND r.test = $9) " +
        holding + "ORDER BY m.started DESC, m.seq DESC LIMIT $10::integer";
    const Result result = Checked(connection_, password_, sql.c_str(), parameters);
    std::vector<FoundMeasurement> found;
    for (int i = 0; i < result.rows(); ++i)
        found.push_back({result.text(i, 0), result.text(i, 1), result.optionalText(i, 2),
                         result.optionalText(i, 3).value_or("")});
    return found;
}

std::vector<std::string> HistoryServer::NewestCounts(const std::string& countKey, int sprites, int count) const
{
    const Result result = Checked(connection_, password_,
                                  "SELECT document FROM measurements WHERE kind = 'count' AND machine_key = $1 "
                                  "AND sprites = $2::integer ORDER BY started DESC, seq DESC LIMIT $3::integer",
                                  Parameters().add(countKey).add(sprites).add(count));
    return result.firstColumn();
}

std::vector<std::string> HistoryServer::CountDocuments() const
{
    const Result result = Checked(connection_, password_,
                                  "SELECT document FROM measurements WHERE kind = 'count' ORDER BY started, seq",
                                  Parameters());
    return result.firstColumn();
}

std::vector<TrialTime> HistoryServer::TrialTimes(const std::string& id, const std::string& test) const
{
    const Result result = Checked(connection_, password_,
                                  "SELECT side, frames_shown, seconds FROM trials WHERE measurement_id = $1 "
                                  "AND test = $2 ORDER BY run, seq",
                                  Parameters().add(id).add(test));
    std::vector<TrialTime> times;
    for (int i = 0; i < result.rows(); ++i)
        times.push_back({result.text(i, 0), result.integer(i, 1), result.real(i, 2)});
    return times;
}

std::vector<SavedRatio> HistoryServer::Ratios(const std::string& id, const std::string& test) const
{
    const Result result = Checked(connection_, password_,
                                  "SELECT side, baseline, percent, low, high, degrees_of_freedom FROM ratios "
                                  "WHERE measurement_id = $1 AND test = $2 ORDER BY seq",
                                  Parameters().add(id).add(test));
    std::vector<SavedRatio> ratios;
    for (int i = 0; i < result.rows(); ++i) {
        SavedRatio& ratio = ratios.emplace_back();
        ratio.side = result.text(i, 0);
        ratio.baseline = result.text(i, 1);
        ratio.percent = result.optionalInteger(i, 2);
        if (!result.isNull(i, 3)) {
            ratio.interval = std::make_pair(result.real(i, 3), result.real(i, 4));
            ratio.degreesOfFreedom = result.real(i, 5);
        }
    }
    return ratios;
}

std::optional<std::string> HistoryServer::SummaryOfTest(const std::string& id, const std::string& test) const
{
    const Result result = Checked(connection_, password_,
                                  "SELECT (t.value -> 'summary')::text FROM measurements m, "
                                  "json_array_elements(m.document::json -> 'tests') t "
                                  "WHERE m.id = $1 AND t.value ->> 'name' = $2",
                                  Parameters().add(id).add(test));
    if (result.rows() == 0)
        return std::nullopt;
    return result.optionalText(0, 0);
}

bool HistoryServer::Insert(const StoredRows& rows, bool& added, std::string& error)
{
    // A measurement takes a while: a server restarted meanwhile is
    // reached again.
    if (PQstatus(connection_) == CONNECTION_BAD)
        PQreset(connection_);
    try {
        Checked(connection_, password_, "BEGIN");
        const MeasurementRow& m = rows.measurement;
        const Result inserted = Checked(
            connection_, password_,
            "INSERT INTO measurements (id, started, program_version, label, machine_key, kind, seconds, sprites, "
            "warmup, sides, allocator, interrupted, document) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, "
            "$12, $13) ON CONFLICT (id) DO NOTHING",
            Parameters()
                .add(m.id)
                .add(m.started)
                .add(m.programVersion)
                .add(m.label)
                .add(m.machineKey)
                .add(m.kind)
                .add(m.seconds)
                .add(m.sprites)
                .add(m.warmup)
                .add(m.sides)
                .add(m.allocator)
                .add(m.interrupted ? 1 : 0)
                .add(m.document));
        added = inserted.affectedRows() == "1";
        if (added) {
            for (const TrialRow& row : rows.trials)
                Checked(connection_, password_,
                        "INSERT INTO trials (measurement_id, test, sprites, run, side, frames, frames_shown, seconds, "
                        "wall_seconds, frame_ms) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
                        Parameters()
                            .add(m.id)
                            .add(row.test)
                            .add(row.sprites)
                            .add(row.run)
                            .add(row.side)
                            .add(row.frames)
                            .add(row.framesShown)
                            .add(row.seconds)
                            .add(row.wallSeconds)
                            .add(row.frameMs));
            for (const RatioRow& row : rows.ratios)
                Checked(connection_, password_,
                        "INSERT INTO ratios (measurement_id, test, side, baseline, runs, percent, low, high, "
                        "degrees_of_freedom, verdict) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
                        Parameters()
                            .add(m.id)
                            .add(row.test)
                            .add(row.side)
                            .add(row.baseline)
                            .add(row.runs)
                            .add(row.percent)
                            .add(row.low)
                            .add(row.high)
                            .add(row.degreesOfFreedom)
                            .add(row.verdict));
        }
        Checked(connection_, password_, "COMMIT");
        return true;
    } catch (const std::runtime_error& e) {
        // Where the connection is gone, the server has dropped the
        // transaction with it.
        PQclear(PQexec(connection_, "ROLLBACK"));
        error = "cannot save to " + name_ + ": " + e.what();
    }
    return false;
}

std::vector<std::string> HistoryServer::MeasurementIds() const
{
    return Checked(connection_, password_, "SELECT id FROM measurements ORDER BY started, seq").firstColumn();
}

std::optional<StoredRows> HistoryServer::Rows(const std::string& id) const
{
    const Result measurement = Checked(connection_, password_,
                                       "SELECT started, program_version, label, machine_key, kind, seconds, sprites, "
                                       "warmup, sides, allocator, interrupted, document FROM measurements WHERE id = $1",
                                       Parameters().add(id));
    if (measurement.rows() == 0)
        return std::nullopt;
    StoredRows rows;
    MeasurementRow& m = rows.measurement;
    m.id = id;
    m.started = measurement.text(0, 0);
    m.programVersion = measurement.text(0, 1);
    m.label = measurement.optionalText(0, 2);
    m.machineKey = measurement.text(0, 3);
    m.kind = measurement.text(0, 4);
    m.seconds = measurement.real(0, 5);
    m.sprites = measurement.integer(0, 6);
    m.warmup = measurement.integer(0, 7);
    m.sides = measurement.text(0, 8);
    m.allocator = measurement.text(0, 9);
    m.interrupted = measurement.integer(0, 10) != 0;
    m.document = measurement.text(0, 11);

    const Result trials = Checked(connection_, password_,
                                  "SELECT test, sprites, run, side, frames, frames_shown, seconds, wall_seconds, "
                                  "frame_ms FROM trials WHERE measurement_id = $1 ORDER BY seq",
                                  Parameters().add(id));
    for (int i = 0; i < trials.rows(); ++i) {
        TrialRow& row = rows.trials.emplace_back();
        row.test = trials.text(i, 0);
        row.sprites = trials.integer(i, 1);
        row.run = trials.integer(i, 2);
        row.side = trials.text(i, 3);
        row.frames = trials.integer(i, 4);
        row.framesShown = trials.integer(i, 5);
        row.seconds = trials.real(i, 6);
        row.wallSeconds = trials.optionalReal(i, 7);
        row.frameMs = trials.text(i, 8);
    }
    const Result ratios = Checked(connection_, password_,
                                  "SELECT test, side, baseline, runs, percent, low, high, degrees_of_freedom, verdict "
                                  "FROM ratios WHERE measurement_id = $1 ORDER BY seq",
                                  Parameters().add(id));
    for (int i = 0; i < ratios.rows(); ++i) {
        RatioRow& row = rows.ratios.emplace_back();
        row.test = ratios.text(i, 0);
        row.side = ratios.text(i, 1);
        row.baseline = ratios.text(i, 2);
        row.runs = ratios.integer(i, 3);
        row.percent = ratios.optionalInteger(i, 4);
        row.low = ratios.optionalReal(i, 5);
        row.high = ratios.optionalReal(i, 6);
        row.degreesOfFreedom = ratios.optionalReal(i, 7);
        row.verdict = ratios.text(i, 8);
    }
    return rows;
}
