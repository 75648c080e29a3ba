#pragma once

// The history's tables, written once for every store: each column's name,
// the field of the kept rows (stored_rows.h) it holds, and what it means. A
// column added here is made, written, read and copied by every store; its
// type in each store comes from its field's and the store's dialect. Each
// store marks and versions its tables its own way (a file by its PRAGMA
// application_id and user_version, a server by a table of one row).
// scripts/history.py reads these tables too.

#include "history/connection.h"
#include "history/stored_rows.h"

#include <string>
#include <variant>
#include <vector>

template <typename Row>
using FieldOf = std::variant<std::string Row::*, std::optional<std::string> Row::*, int Row::*, bool Row::*,
                             double Row::*, std::optional<double> Row::*, std::optional<long long> Row::*>;

template <typename Row>
struct ColumnOf {
    const char* name;
    FieldOf<Row> field;
    const char* meaning;  // in the schema's comments; empty: the name says it
    bool packed = false;  // text the store may keep packed (PackedText)
};

template <typename Row>
struct TableOf {
    const char* name;
    // Its rows belong to a measurement: they begin with its id, in a
    // column measurement_id, and go with it.
    bool ofMeasurement;
    std::vector<ColumnOf<Row>> columns;
    const char* key;  // the columns of its primary key
};

const TableOf<MeasurementRow>& MeasurementsTable();
const TableOf<TrialRow>& TrialsTable();
const TableOf<RatioRow>& RatiosTable();

// The statements that make the tables and their indexes in the dialect,
// each where it is missing.
std::string SchemaOf(const Dialect& dialect);

// A table's column names, comma-separated: the columns a row is written and
// read by, those of a measurement's rows after its id.
template <typename Row>
std::string ColumnNames(const TableOf<Row>& table);

// The values of a row's columns, in ColumnNames' order.
template <typename Row>
std::vector<SqlValue> ValuesOf(const TableOf<Row>& table, const Row& row);

// The current row's columns into the row's fields; false where packed text
// is damaged.
template <typename Row>
bool ReadColumns(const TableOf<Row>& table, const SqlRows& rows, Row& row);
