/*
 * Builds the SQL that creates the history's tables and moves rows in and out of them, all from
 * three table descriptions that pair a column's name with a pointer to a row's field. The schema
 * text, the column list, the values to write and the reading back each walk the same description,
 * so they agree on names and order. At each column std::visit turns the stored pointer into its
 * concrete type, and the code for that type is picked at compile time. The descriptions are static
 * constants, built on first use, and the functions here keep no other state.
 */
#include "history/schema.h"

#include <algorithm>
#include <type_traits>

const TableOf<MeasurementRow>& MeasurementsTable()
{
    using M = MeasurementRow;
    // The false means that rows stand on their own, with no measurement_id column added in front.
    // The order of entries sets the order of the created columns, of ColumnNames and of ValuesOf
    // together, so an entry can be moved without putting names and values out of step.
    static const TableOf<M> table{
        "measurements",
        false,
        {
            {"id", &M::id, "the measurement id the JSON results file carries"},
            {"started", &M::started, "ISO 8601, UTC"},
            {"program_version", &M::programVersion, ""},
            {"label", &M::label, "--label"},
            {"machine_key", &M::machineKey, "CPU, OpenGL renderer, libraries, kernel"},
            {"kind", &M::kind, "single, runs, precision, sweep, count (its figures in its document)"},
            {"seconds", &M::seconds, "--seconds: each trial's budget"},
            {"sprites", &M::sprites, "--sprites"},
            {"warmup", &M::warmup, ""},
            {"sides", &M::sides, "side keys in order, the first the baseline: \"sdl,sfml\""},
            {"allocator", &M::allocator, ""},
            {"interrupted", &M::interrupted, ""},
            {"document", &M::document,
             "the JSON results document, its trials' frame_times_ms in trials.frame_ms (files saved before kept "
             "them in both)"},
        },
        "id",
    };
    return table;
}

const TableOf<TrialRow>& TrialsTable()
{
    using T = TrialRow;
    // With true, TableStatement adds a measurement_id column that is not listed here. The key
    // below names it, but ColumnNames and ValuesOf leave it out, so code that writes a row has to
    // supply the id itself, ahead of these columns.
    static const TableOf<T> table{
        "trials",
        true,
        {
            {"test", &T::test, ""},
            {"sprites", &T::sprites, "the field's size: the sweep's point, or --sprites"},
            {"run", &T::run, "from 1"},
            {"side", &T::side, "its key"},
            {"frames", &T::frames, "as the test returned it: 1 for a test that could not be set up"},
            {"frames_shown", &T::framesShown, ""},
            {"seconds", &T::seconds, "from the timer's start to the last frame shown"},
            {"wall_seconds", &T::wallSeconds, "the whole trial, set-up and clean-up included"},
            {"frame_ms", &T::frameMs,
             "JSON array: each frame's time; deflated (zlib's format) in a file, as text in files of "
             "user_version 1 and on a server",
             true},
        },
        "measurement_id, test, sprites, run, side",
    };
    return table;
}

const TableOf<RatioRow>& RatiosTable()
{
    using R = RatioRow;
    // The baseline is not part of the key, so within one measurement a test can hold one ratio for
    // each side, whatever it is compared with.
    static const TableOf<R> table{
        "ratios",
        true,
        {
            {"test", &R::test, ""},
            {"side", &R::side, "the contender's key"},
            {"baseline", &R::baseline, "the key of the side it is compared with"},
            {"runs", &R::runs, ""},
            {"percent", &R::percent, "the ratio of the rates; null when not comparable"},
            {"low", &R::low, "its 95% interval, as fractions; null without one"},
            {"high", &R::high, ""},
            {"degrees_of_freedom", &R::degreesOfFreedom, ""},
            {"verdict", &R::verdict, ""},
        },
        "measurement_id, test, side",
    };
    return table;
}

namespace {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

// The column's type in the dialect, null allowed where its field is optional.
template <typename Row>
std::string TypeOf(const ColumnOf<Row>& column, const Dialect& dialect)
{
    // The variant holds a pointer to a member, so the visitor learns the field's type by applying
    // it to an imaginary Row. That yields a reference, which has to be stripped before the type
    // comparisons below can match.
    return std::visit(
        [&](auto field) -> std::string {
            using Field = std::remove_reference_t<decltype(std::declval<Row>().*field)>;
            // TEXT stays for strings and optional strings. Packed is a flag of the column rather
            // than a type, so it is tested first, at run time. For example, an optional double
            // gets the dialect's real type and may be null, while an int becomes INTEGER NOT NULL.
            const char* type = "TEXT";
            if (column.packed)
                type = dialect.packedType;
            else if constexpr (std::is_same_v<Field, double> || std::is_same_v<Field, std::optional<double>>)
                type = dialect.realType;
            else if constexpr (std::is_same_v<Field, std::optional<long long>>)
                type = dialect.bigIntegerType;
            else if constexpr (std::is_same_v<Field, int> || std::is_same_v<Field, bool>)
                type = "INTEGER";
            return IsOptional<Field>::value ? type : std::string(type) + " NOT NULL";
        },
        column.field);
}

// Where the meanings begin on their columns' lines, so that they read as a
// column of their own where a store shows its schema.
constexpr size_t kMeaningAt = 34;

template <typename Row>
std::string TableStatement(const TableOf<Row>& table, const Dialect& dialect)
{
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + table.name + " (\n";
    if (table.ofMeasurement)
        sql += "    measurement_id TEXT NOT NULL REFERENCES measurements (id) ON DELETE CASCADE,\n";
    // Each column can end in a comma because the PRIMARY KEY clause follows the last one. The
    // comma has to come before the meaning, since "--" turns the rest of the line into a comment;
    // for the same reason a meaning must not contain a line break.
    for (const ColumnOf<Row>& column : table.columns) {
        std::string line = std::string("    ") + column.name + " " + TypeOf(column, dialect) + ",";
        // A line of 24 characters gets 10 spaces, so its meaning starts at 34; one of 40 gets a
        // single space. Taking at least the size plus one keeps the unsigned subtraction from
        // wrapping round on long lines.
        if (*column.meaning)
            line += std::string(std::max<size_t>(kMeaningAt, line.size() + 1) - line.size(), ' ') + "-- " +
                    column.meaning;
        sql += line + "\n";
    }
    // This column exists in the database alone: it is in no table description, so it is neither
    // listed by ColumnNames nor read into a row.
    if (*dialect.addedOrderColumn)
        sql += std::string("    ") + dialect.addedOrderColumn + ",\n";
    return sql + "    PRIMARY KEY (" + table.key + ")\n);\n";
}

}  // namespace

// Running the statements again does no harm, but IF NOT EXISTS also leaves an existing table as it
// is: a column newly added to a description does not reach a table already made.
std::string SchemaOf(const Dialect& dialect)
{
    // SQLite ends every index with the rowid, its order of rows added.
    const std::string inOrder = *dialect.addedOrderColumn ? std::string("started, ") + dialect.addedOrder : "started";
    // Measurements come first because the other two tables refer to them by foreign key.
    return TableStatement(MeasurementsTable(), dialect) +
           "CREATE INDEX IF NOT EXISTS measurements_by_machine ON measurements (machine_key, started);\n"
           "CREATE INDEX IF NOT EXISTS measurements_in_order ON measurements (" + inOrder + ");\n" +
           TableStatement(TrialsTable(), dialect) + TableStatement(RatiosTable(), dialect);
}

template <typename Row>
std::string ColumnNames(const TableOf<Row>& table)
{
    std::string names;
    for (const ColumnOf<Row>& column : table.columns)
        names += (names.empty() ? "" : ", ") + std::string(column.name);
    return names;
}

template <typename Row>
std::vector<SqlValue> ValuesOf(const TableOf<Row>& table, const Row& row)
{
    std::vector<SqlValue> values;
    for (const ColumnOf<Row>& column : table.columns)
        std::visit(
            [&](auto field) {
                const auto& value = row.*field;
                // A bool is bound as 1 or 0 to suit the INTEGER column that TypeOf gives it. The
                // decay is needed because value is a const reference, which would match none of
                // the plain types.
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>)
                    values.push_back(Bound(value ? 1 : 0));
                else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
                    values.push_back(column.packed ? SqlValue(PackedText{value}) : Bound(value));
                else
                    values.push_back(Bound(value));
            },
            column.field);
    return values;
}

namespace {

void Read(const SqlRows& rows, const char* column, std::string& field) { field = rows.Text(column); }
void Read(const SqlRows& rows, const char* column, int& field) { field = static_cast<int>(rows.Integer(column)); }
void Read(const SqlRows& rows, const char* column, bool& field) { field = rows.Integer(column) != 0; }
void Read(const SqlRows& rows, const char* column, double& field) { field = rows.Real(column); }
void Read(const SqlRows& rows, const char* column, long long& field) { field = rows.Integer(column); }

// Null empties the field, which also clears what an earlier row left in a reused object. Otherwise
// emplace makes a value in place and the overload for its type fills it; those overloads must stay
// above this template to be found.
template <typename T>
void Read(const SqlRows& rows, const char* column, std::optional<T>& field)
{
    if (rows.IsNull(column))
        field.reset();
    else
        Read(rows, column, field.emplace());
}

}  // namespace

// Columns are looked up by name, so their order in the query does not matter. Damaged packed text
// does not stop the reading: its field becomes empty, the remaining columns are still read, and
// the result is false.
template <typename Row>
bool ReadColumns(const TableOf<Row>& table, const SqlRows& rows, Row& row)
{
    bool whole = true;
    for (const ColumnOf<Row>& column : table.columns)
        std::visit(
            [&](auto field) {
                auto& value = row.*field;
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
                    if (column.packed) {
                        const std::optional<std::string> text = rows.Unpacked(column.name);
                        whole = whole && text;
                        value = text.value_or("");
                        // Leaves the visitor for this column, not the function, so that the packed
                        // text is not read a second time as plain text below.
                        return;
                    }
                }
                Read(rows, column.name, value);
            },
            column.field);
    return whole;
}

// The templates are defined in this file, so other files can link only to the instantiations
// listed here. A new row type needs its own three lines.
template std::string ColumnNames(const TableOf<MeasurementRow>&);
template std::string ColumnNames(const TableOf<TrialRow>&);
template std::string ColumnNames(const TableOf<RatioRow>&);
template std::vector<SqlValue> ValuesOf(const TableOf<MeasurementRow>&, const MeasurementRow&);
template std::vector<SqlValue> ValuesOf(const TableOf<TrialRow>&, const TrialRow&);
template std::vector<SqlValue> ValuesOf(const TableOf<RatioRow>&, const RatioRow&);
template bool ReadColumns(const TableOf<MeasurementRow>&, const SqlRows&, MeasurementRow&);
template bool ReadColumns(const TableOf<TrialRow>&, const SqlRows&, TrialRow&);
template bool ReadColumns(const TableOf<RatioRow>&, const SqlRows&, RatioRow&);
