/*
 * Writes measurements to a history and reads them back, with one set of SQL statements for each
 * kind of store: the connection's dialect supplies the placeholders, the JSON expressions and the
 * column that gives the order of adding. Saving goes from a JSON document to rows in Save, then
 * through Insert's single transaction. Reading a test goes from Find, which picks measurements, to
 * LoadTest, which asks for each one's trials, ratios and summary in turn. Copying joins the two
 * ends: Rows on one store, Insert on the other. The connection is the one piece of state the
 * methods share, and errors from it travel as StoreError, which Insert turns into a message.
 */
#include "history/history_store.h"

#include "history/connection.h"
#include "history/results_document.h"
#include "history/schema.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

std::string NewMeasurementId()
{
    // Each of the four draws is padded to eight digits, so that a small number such as 0x1a adds
    // "0000001a" and the id keeps its length of 32.
    std::random_device source;
    std::ostringstream id;
    for (int i = 0; i < 4; ++i) {
        // Eight digits and the terminating zero.
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
        id << part;
    }
    return id.str();
}

std::optional<SavedTest> HistoryStore::Earlier(const std::string& test, const HistoryQuery& query) const
{
    // A limit of one makes the database do the choosing, and only that measurement's trials and
    // ratios are loaded.
    std::vector<SavedTest> newest = Newest(test, query, 1);
    if (newest.empty())
        return std::nullopt;
    return std::move(newest.front());
}

std::vector<SavedTest> HistoryStore::Newest(const std::string& test, const HistoryQuery& query, int count,
                                            bool ratesOnly) const
{
    // Find gives the order, newest first, and the loop keeps it. Every measurement found costs
    // further queries in LoadTest, so count bounds the work as well as the result.
    std::vector<SavedTest> found;
    for (const FoundMeasurement& measurement : Find(test, query, count))
        found.push_back(LoadTest(measurement, test, query, ratesOnly));
    return found;
}

// Builds the test's figures from the stored rows where there are rows for them, and from the
// document's summary for the rest. The steps depend on their order: the rates name the sides that
// ReadTestSummary looks up, and sides are left out once everything is filled in.
SavedTest HistoryStore::LoadTest(const FoundMeasurement& found, const std::string& test, const HistoryQuery& query,
                                 bool ratesOnly) const
{
    SavedTest saved;
    saved.measurementId = found.id;
    saved.started = found.started;
    saved.label = found.label;
    // Groups the trials by side, in the order the sides first appear. The trials come in run
    // order, so each side's rates are in run order too.
    for (const TrialTime& trial : TrialTimes(found.id, test)) {
        // 600 frames in 5 seconds make a rate of 120. A trial without time counts as 0 instead of
        // dividing by zero, and still takes its place among the side's rates.
        const double rate = trial.seconds > 0 ? trial.framesShown / trial.seconds : 0;
        auto side = std::find_if(saved.rates.begin(), saved.rates.end(),
                                 [&](const auto& entry) { return entry.first == trial.side; });
        // The insertion may move the whole vector, so the iterator it returns replaces the old
        // one.
        if (side == saved.rates.end())
            side = saved.rates.insert(saved.rates.end(), {trial.side, {}});
        side->second.push_back(rate);
    }
    // Skips two more queries for each measurement when the caller wants the rates alone.
    if (!ratesOnly) {
        saved.ratios = Ratios(found.id, test);
        // The machine's speed then and each side's rate with its interval,
        // from the test's summary in the document (results from before the
        // blit probe, or before the sides' intervals, have none).
        const std::optional<std::string> summary = SummaryOfTest(found.id, test);
        // Parsing is told not to throw: a missing or broken summary gives a value that is not an
        // object, from which ReadTestSummary takes nothing, and the rates and ratios are still
        // returned.
        ReadTestSummary(summary ? nlohmann::ordered_json::parse(*summary, nullptr, false) : nlohmann::ordered_json(),
                        saved);
    }
    // Works by the libraries recorded with this measurement against those of the query, and comes
    // last so that it has the rates, ratios and intervals all before it.
    LeaveOutSidesOfOtherLibraries(saved, SideLibrariesOfRecord(found.libraries), query.sideLibraries);
    return saved;
}

HistoryStore::HistoryStore(std::string name, std::unique_ptr<Connection> connection)
    : name_(std::move(name)), connection_(std::move(connection))
{
}

// The destructor and the moves are defined here because the header only declares Connection, and a
// unique_ptr needs the whole type to delete what it holds.
HistoryStore::~HistoryStore() = default;
HistoryStore::HistoryStore(HistoryStore&&) noexcept = default;
HistoryStore& HistoryStore::operator=(HistoryStore&&) noexcept = default;

namespace {

// Runs a statement written with ? for each value.
std::unique_ptr<SqlRows> Query(Connection& connection, const std::string& sql, const std::vector<SqlValue>& values = {})
{
    // The statements in this file are written once with ?, and take the form the store's dialect
    // wants just before they are sent.
    return connection.Query(WithPlaceholders(sql, connection.dialect()), values);
}

// The same for a statement that gives no rows. Insert reads the number returned as the rows
// changed.
int Execute(Connection& connection, const std::string& sql, const std::vector<SqlValue>& values)
{
    return connection.Execute(WithPlaceholders(sql, connection.dialect()), values);
}

std::optional<std::string> OptionalText(const SqlRows& rows, const char* column)
{
    // Keeps NULL apart from an empty text, so that a measurement without a label is not taken for
    // one labelled "".
    return rows.IsNull(column) ? std::nullopt : std::optional<std::string>(rows.Text(column));
}

// Every row's column, as text.
std::vector<std::string> TextsOf(SqlRows& rows, const char* column)
{
    std::vector<std::string> texts;
    while (rows.Next())
        texts.push_back(rows.Text(column));
    return texts;
}

// A ratio of the row's columns side, baseline, percent, low, high and
// degrees_of_freedom.
SavedRatio SavedRatioOf(const SqlRows& rows)
{
    SavedRatio ratio;
    ratio.side = rows.Text("side");
    ratio.baseline = rows.Text("baseline");
    // A NULL percent leaves the field as SavedRatio starts it, so that it is not mistaken for a
    // ratio of 0.
    if (!rows.IsNull("percent"))
        ratio.percent = rows.Integer("percent");
    // The column low decides for all three: where it is NULL, neither the interval nor its degrees
    // of freedom are read.
    if (!rows.IsNull("low")) {
        ratio.interval = std::make_pair(rows.Real("low"), rows.Real("high"));
        ratio.degreesOfFreedom = rows.Real("degrees_of_freedom");
    }
    return ratio;
}

// The environment's record of every side's libraries, as a column
// "libraries" of the measurement m.
std::string LibrariesColumn(const Dialect& dialect)
{
    // The expression needs the measurements table under the alias m, and MeasurementOf and Find
    // read the result by the name given here.
    return dialect.jsonMember("m.document", {"environment", "libraries"}) + " AS libraries";
}

// Takes what the measurement's own columns hold. The ratios and the number of runs come from the
// joined ratio rows, and Measurements fills them in.
SavedMeasurement MeasurementOf(const SqlRows& rows)
{
    SavedMeasurement m;
    m.id = rows.Text("id");
    m.started = rows.Text("started");
    m.programVersion = rows.Text("program_version");
    m.machineKey = rows.Text("machine_key");
    m.kind = rows.Text("kind");
    m.label = OptionalText(rows, "label");
    m.seconds = rows.Real("seconds");
    m.sprites = static_cast<int>(rows.Integer("sprites"));
    m.sideLibraries = SideLibrariesOfRecord(OptionalText(rows, "libraries").value_or(""));
    return m;
}

std::string Placeholders(size_t count)
{
    // A count of 3 gives "?, ?, ?", and 0 gives an empty text.
    std::string marks;
    for (size_t i = 0; i < count; ++i)
        marks += i == 0 ? "?" : ", ?";
    return marks;
}

// Adds the rows of a table of the measurement's.
template <typename Row>
void InsertRowsOf(Connection& connection, const TableOf<Row>& table, const std::string& id, const std::vector<Row>& rows)
{
    // The measurement's id is put in front of the table's own columns, so the first ? is for it
    // and the values below must start with it.
    const std::string sql = std::string("INSERT INTO ") + table.name + " (measurement_id, " + ColumnNames(table) +
                            ") VALUES (?, " + Placeholders(table.columns.size()) + ")";
    // The rows go in one at a time in the vector's order, which RowsOf and the other queries later
    // get back by sorting on the order of adding.
    for (const Row& row : rows) {
        std::vector<SqlValue> values{Bound(id)};
        for (SqlValue& value : ValuesOf(table, row))
            values.push_back(std::move(value));
        Execute(connection, sql, values);
    }
}

// The measurement's rows of a table, in the order they were added.
template <typename Row>
std::vector<Row> RowsOf(Connection& connection, const TableOf<Row>& table, const std::string& id)
{
    // Selects just the table's own columns, in the order ReadColumns knows them; the id that ties
    // them to the measurement is already in the caller's hands.
    const std::unique_ptr<SqlRows> found =
        Query(connection,
              "SELECT " + ColumnNames(table) + " FROM " + table.name + " WHERE measurement_id = ? ORDER BY " +
                  connection.dialect().addedOrder,
              {Bound(id)});
    std::vector<Row> rows;
    // Each row is appended empty and then filled in place. One that cannot be read ends the whole
    // call, so a caller does not get a measurement with some trials missing.
    while (found->Next())
        if (!ReadColumns(table, *found, rows.emplace_back()))  // only a trial's frame times are packed
            throw StoreError("the frame times of a trial of measurement " + id + " are damaged");
    return rows;
}

}  // namespace

// One joined query serves the whole list: each row is a ratio with its measurement's columns
// repeated, so a measurement with four ratios comes as four rows and makes one entry. The left
// join keeps measurements that have no ratios.
std::vector<SavedMeasurement> HistoryStore::Measurements() const
{
    const Dialect& dialect = connection_->dialect();
    const std::string order = dialect.addedOrder;
    const std::unique_ptr<SqlRows> rows =
        Query(*connection_, "SELECT m.id, m.started, m.program_version, m.machine_key, m.kind, m.label, m.seconds, "
                            "m.sprites, r.test, r.side, r.baseline, r.runs, r.percent, r.low, r.high, "
                            "r.degrees_of_freedom, " + LibrariesColumn(dialect) +
                                " FROM measurements m LEFT JOIN ratios r ON r.measurement_id = m.id "
                                "ORDER BY m.started, m." + order + ", r." + order);
    std::vector<SavedMeasurement> measurements;
    while (rows->Next()) {
        // Comparing with the last entry is enough because the sorting puts a measurement's rows
        // next to each other; without the order of adding, two that started at the same time could
        // interleave.
        if (measurements.empty() || measurements.back().id != rows->Text("id"))
            measurements.push_back(MeasurementOf(*rows));
        if (rows->IsNull("test"))
            continue;  // a measurement without ratios
        measurements.back().ratios.push_back({rows->Text("test"), SavedRatioOf(*rows)});
        // Each ratio row sets this again, so the last one's number stays, and a measurement
        // without ratios keeps 0.
        measurements.back().runs = static_cast<int>(rows->Integer("runs"));
    }
    return measurements;
}

std::vector<FoundMeasurement> HistoryStore::Find(const std::string& test, const HistoryQuery& query, int count) const
{
    const Dialect& dialect = connection_->dialect();
    // The values must stand in the order of the question marks in the statement below. A condition
    // that can be switched off takes two: one says whether it applies, the other is what to
    // compare with. With exactLabel holding no label, the flag is 1 and the value NULL, which IS
    // NOT DISTINCT FROM matches to unlabelled measurements, where a plain = would match none.
    std::vector<SqlValue> values{Bound(query.machineKey),     Bound(query.seconds),
                                 Bound(query.sprites),        Bound(query.allocator),
                                 Bound(query.baselineLabel),  Bound(query.baselineLabel),
                                 Bound(query.programVersion), Bound(query.programVersion),
                                 Bound(query.exactLabel ? 1 : 0), Bound(query.exactLabel.value_or(std::nullopt)),
                                 Bound(test)};
    std::string holding;
    // Commas around both the list and the key make the match a whole key: ",a," is found in
    // ",a,b," but not in ",ab,b,". Each side adds a condition and its value together, so the two
    // stay in step.
    for (const std::string& side : query.holding) {
        holding += "AND " + dialect.holds("',' || m.sides || ','", "?") + " ";
        values.push_back(Bound("," + side + ","));
    }
    // Added after the sides' values, since LIMIT has the last question mark.
    values.push_back(Bound(count));
    // Sweeps are passed over, and asking for a program version also limits the result to the kind
    // 'runs'. Between measurements that started at the same time, the one added later comes first.
    const std::unique_ptr<SqlRows> rows = Query(
        *connection_,
        "SELECT m.id, m.started, m.label, " + LibrariesColumn(dialect) +
            " FROM measurements m WHERE m.machine_key = ? AND m.seconds = ? AND m.sprites = ? AND m.allocator = ? "
            "AND m.kind <> 'sweep' AND (? IS NULL OR m.label = ?) "
            "AND (? IS NULL OR (m.program_version = ? AND m.kind = 'runs')) "
            "AND (? = 0 OR m.label IS NOT DISTINCT FROM ?) "
            "AND EXISTS (SELECT 1 FROM ratios r WHERE r.measurement_id = m.id AND r.test = ?) " +
            holding + "ORDER BY m.started DESC, m." + dialect.addedOrder + " DESC LIMIT ?",
        values);
    std::vector<FoundMeasurement> found;
    while (rows->Next())
        found.push_back({rows->Text("id"), rows->Text("started"), OptionalText(*rows, "label"),
                         OptionalText(*rows, "libraries").value_or("")});
    return found;
}

std::vector<std::string> HistoryStore::NewestCounts(const std::string& countKey, int sprites, int count) const
{
    // For a count of work the column machine_key is matched with the count's key. The documents
    // are returned as text, unparsed.
    const std::unique_ptr<SqlRows> rows =
        Query(*connection_,
              std::string("SELECT document FROM measurements WHERE kind = 'count' AND machine_key = ? AND sprites = ? "
                          "ORDER BY started DESC, ") + connection_->dialect().addedOrder + " DESC LIMIT ?",
              {Bound(countKey), Bound(sprites), Bound(count)});
    return TextsOf(*rows, "document");
}

std::vector<std::string> HistoryStore::CountDocuments() const
{
    const std::unique_ptr<SqlRows> rows =
        Query(*connection_, std::string("SELECT document FROM measurements WHERE kind = 'count' ORDER BY started, ") +
                                connection_->dialect().addedOrder);
    return TextsOf(*rows, "document");
}

std::vector<TrialTime> HistoryStore::TrialTimes(const std::string& id, const std::string& test) const
{
    // Sorting by run first and then by the order of adding is what lets LoadTest append rates
    // without looking at run numbers.
    const std::unique_ptr<SqlRows> rows =
        Query(*connection_,
              std::string("SELECT side, frames_shown, seconds FROM trials WHERE measurement_id = ? AND test = ? "
                          "ORDER BY run, ") + connection_->dialect().addedOrder,
              {Bound(id), Bound(test)});
    std::vector<TrialTime> times;
    while (rows->Next())
        times.push_back({rows->Text("side"), static_cast<int>(rows->Integer("frames_shown")), rows->Real("seconds")});
    return times;
}

std::vector<SavedRatio> HistoryStore::Ratios(const std::string& id, const std::string& test) const
{
    const std::unique_ptr<SqlRows> rows =
        Query(*connection_,
              std::string("SELECT side, baseline, percent, low, high, degrees_of_freedom FROM ratios "
                          "WHERE measurement_id = ? AND test = ? ORDER BY ") + connection_->dialect().addedOrder,
              {Bound(id), Bound(test)});
    std::vector<SavedRatio> ratios;
    while (rows->Next())
        ratios.push_back(SavedRatioOf(*rows));
    return ratios;
}

std::optional<std::string> HistoryStore::SummaryOfTest(const std::string& id, const std::string& test) const
{
    // The database opens the document's "tests" list, one row for each entry, and returns the
    // summary of the entry with this name, so the whole document need not be fetched and parsed
    // here.
    const Dialect& dialect = connection_->dialect();
    const std::unique_ptr<SqlRows> rows =
        Query(*connection_,
              "SELECT " + dialect.jsonMember("t.value", {"summary"}) + " AS summary FROM measurements m, " +
                  dialect.jsonElements("m.document", "tests") + " t WHERE m.id = ? AND " +
                  dialect.jsonMember("t.value", {"name"}) + " = ?",
              {Bound(id), Bound(test)});
    if (!rows->Next())
        return std::nullopt;
    // An entry that has no summary gives nullopt as well, so a caller sees no difference from a
    // missing test.
    return OptionalText(*rows, "summary");
}

// The outcome in added counts only when the result is true: a failure after the first statement
// leaves it set although nothing was committed.
bool HistoryStore::Insert(const StoredRows& rows, bool& added, std::string& error)
{
    const TableOf<MeasurementRow>& measurements = MeasurementsTable();
    try {
        WriteTransaction transaction(*connection_);
        // An id that is already there changes no rows, which makes added false; its trials and
        // ratios are then skipped, as adding them again would double them.
        added = Execute(*connection_,
                        "INSERT INTO measurements (" + ColumnNames(measurements) + ") VALUES (" +
                            Placeholders(measurements.columns.size()) + ") ON CONFLICT (id) DO NOTHING",
                        ValuesOf(measurements, rows.measurement)) > 0;
        if (added) {
            // Inside the same transaction as the rows, and only when there is something new to
            // write.
            connection_->MarkWithThisSchema();
            InsertRowsOf(*connection_, TrialsTable(), rows.measurement.id, rows.trials);
            InsertRowsOf(*connection_, RatiosTable(), rows.measurement.id, rows.ratios);
        }
        // Reached also when nothing was added, to end the transaction. An error thrown earlier
        // leaves the block without committing.
        transaction.Commit();
        return true;
    } catch (const StoreError& e) {
        error = "cannot save to " + name_ + ": " + e.reason();
    }
    return false;
}

bool HistoryStore::HoldsLabel(const std::string& label) const
{
    // One row is enough to answer, so the search stops at the first.
    return Query(*connection_, "SELECT id FROM measurements WHERE label = ? LIMIT 1", {Bound(label)})->Next();
}

std::vector<std::string> HistoryStore::MeasurementIds() const
{
    const std::unique_ptr<SqlRows> rows =
        Query(*connection_, std::string("SELECT id FROM measurements ORDER BY started, ") + connection_->dialect().addedOrder);
    return TextsOf(*rows, "id");
}

std::optional<StoredRows> HistoryStore::Rows(const std::string& id) const
{
    const TableOf<MeasurementRow>& measurements = MeasurementsTable();
    const std::unique_ptr<SqlRows> measurement =
        Query(*connection_, "SELECT " + ColumnNames(measurements) + " FROM measurements WHERE id = ?", {Bound(id)});
    // Checked before the trials and ratios are asked for, so an unknown id costs one query.
    if (!measurement->Next())
        return std::nullopt;
    StoredRows rows;
    ReadColumns(measurements, *measurement, rows.measurement);
    rows.trials = RowsOf(*connection_, TrialsTable(), id);
    rows.ratios = RowsOf(*connection_, RatiosTable(), id);
    return rows;
}

bool HistoryStore::Save(const std::string& document, const std::optional<std::string>& label, std::string& error)
{
    StoredRows rows;
    // The document is taken apart before the database is touched, so one that lacks a needed
    // member fails here and writes nothing.
    try {
        rows = RowsOfDocument(document, label);
    } catch (const nlohmann::json::exception& e) {
        error = "cannot save to " + name() + ": the results are not whole (" + e.what() + ")";
        return false;
    }
    // Not passed on: saving a document whose id is already there succeeds like a first save.
    bool added = false;
    return Insert(rows, added, error);
}

bool CopyHistory(const HistoryStore& from, HistoryStore& to, CopyCount& count, std::string& error)
{
    // The ids are listed once, before copying starts, and each measurement's rows are loaded only
    // when its turn comes, so a long history is not held in memory whole.
    for (const std::string& id : from.MeasurementIds()) {
        const std::optional<StoredRows> rows = from.Rows(id);
        // The id was listed but its rows are gone by now; it is passed over and counted in neither
        // number.
        if (!rows)
            continue;
        bool added = false;
        // Two kinds of failure end the copy: Insert returns false with its own message, while a
        // document that RowsAsKept cannot read throws and gets a message naming the measurement
        // and its source.
        try {
            if (!to.Insert(RowsAsKept(*rows), added, error))
                return false;
        } catch (const nlohmann::json::exception& e) {
            error = "cannot copy measurement " + id + " from " + from.name() + ": its document is not whole (" +
                    e.what() + ")";
            return false;
        }
        // Picks which of the two counters to raise, after the measurement is written, so that
        // count is right when a later one fails.
        ++(added ? count.added : count.alreadyThere);
    }
    return true;
}
