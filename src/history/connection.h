#pragma once

// What the history's queries need of a store, and no more: a statement run
// with its values, its rows read by column name, a transaction, and the few
// pieces of SQL in which SQLite and PostgreSQL differ. The queries are
// written once above it (queries.h); each store gives a connection
// (history_file.cpp, history_server.cpp) and keeps to itself what is its
// own: opening and marking a file, reaching a server, packing frame times.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// Text that a store may keep packed: a trial's frame times, thousands of
// numbers, which the file deflates and the server lets PostgreSQL compress.
struct PackedText {
    std::string text;
};

// A value bound to a statement. A null keeps its type, so that the server
// knows what the parameter is without a cast in the query.
using SqlValue = std::variant<std::optional<std::string>, std::optional<long long>, std::optional<double>, PackedText>;

inline SqlValue Bound(const std::string& text) { return std::optional<std::string>(text); }
inline SqlValue Bound(const std::optional<std::string>& text) { return text; }
inline SqlValue Bound(int whole) { return std::optional<long long>(whole); }
inline SqlValue Bound(long long whole) { return std::optional<long long>(whole); }
inline SqlValue Bound(const std::optional<long long>& whole) { return whole; }
inline SqlValue Bound(double real) { return std::optional<double>(real); }
inline SqlValue Bound(const std::optional<double>& real) { return real; }

// A statement that failed: what() as a failed read says it, reason() as a
// failed save does (SQLite's name of the error, where the read gives its
// whole message).
class StoreError : public std::runtime_error {
public:
    StoreError(const std::string& message, std::string reason)
        : std::runtime_error(message), reason_(std::move(reason))
    {
    }
    explicit StoreError(const std::string& message) : StoreError(message, message) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// The rows a statement gives, one at a time; each column read by its name.
class SqlRows {
public:
    virtual ~SqlRows() = default;
    // To the next row; false past the last.
    virtual bool Next() = 0;
    virtual bool IsNull(const char* column) const = 0;
    virtual std::string Text(const char* column) const = 0;
    virtual long long Integer(const char* column) const = 0;
    virtual double Real(const char* column) const = 0;
    // Text kept packed (or as text, as older files kept it); nullopt where
    // its bytes are damaged.
    virtual std::optional<std::string> Unpacked(const char* column) const = 0;
};

// Where the SQL of the two stores differs.
struct Dialect {
    // A statement's number-th placeholder, from 1.
    std::string (*placeholder)(size_t number);
    // What orders rows added in one moment as they were added, and the
    // column that keeps it where the store has none of its own.
    const char* addedOrder;
    const char* addedOrderColumn;
    // An expression true where text holds part.
    std::string (*holds)(const std::string& text, const std::string& part);
    // A JSON document's member at the keys, as text: a string unquoted,
    // anything else as JSON; null where there is none.
    std::string (*jsonMember)(const std::string& document, const std::vector<const char*>& keys);
    // A table of the elements of a JSON document's array member, each in
    // its column "value".
    std::string (*jsonElements)(const std::string& document, const char* key);
    // The types of the columns whose names differ.
    const char* realType;
    const char* bigIntegerType;
    const char* packedType;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual const Dialect& dialect() const = 0;
    // Runs a statement, its placeholders taking values in order; a
    // statement that reads gives its rows, one that writes the number of
    // rows it changed. Throw StoreError where the store fails.
    virtual std::unique_ptr<SqlRows> Query(const std::string& sql, const std::vector<SqlValue>& values) = 0;
    virtual int Execute(const std::string& sql, const std::vector<SqlValue>& values) = 0;
    // A transaction that writes, its lock taken at once so that a second
    // program waits for it rather than failing halfway.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    // Never fails: where the store has dropped the transaction itself,
    // there is nothing left to roll back.
    virtual void Rollback() noexcept = 0;
    // In a transaction that adds a measurement, before its rows: where the
    // store marks what it holds as written by this program's schema.
    virtual void MarkWithThisSchema() = 0;
};

// A transaction that writes, rolled back unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(Connection& connection) : connection_(connection) { connection_.Begin(); }
    ~WriteTransaction()
    {
        if (!committed_)
            connection_.Rollback();
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void Commit()
    {
        connection_.Commit();
        committed_ = true;
    }

private:
    Connection& connection_;
    bool committed_ = false;
};

// A statement's text, written with a ? for each value (and no other ?), in
// the dialect's placeholders.
std::string WithPlaceholders(const std::string& sql, const Dialect& dialect);
