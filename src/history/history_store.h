#pragma once

// The history: every measurement saved to it (when, the program's version,
// the settings, the environment and the machine key, the label, every
// trial and every ratio with its interval), and the earlier measurements
// each test's change and interval are taken from. Kept in an SQLite file
// (history_file.h) or on a PostgreSQL server (history_server.h): each
// store gives a connection to it, and the queries and what is made of
// their rows are here, once for both. One measurement is written in one
// transaction, so that programs saving at once all land and a save cut off
// leaves it all there or absent.

#include "analyse/change.h"
#include "history/stored_rows.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The schema this program writes, and the application id that tells its
// histories from other programs' databases.
constexpr int kHistorySchemaVersion = 1;
constexpr int kHistoryApplicationId = 0x53534642;  // "SSFB"

// A fresh measurement id: 32 hex digits from the system's random source.
std::string NewMeasurementId();

// What makes two measurements comparable, besides the test: the machine
// and the settings the figures depend on.
struct HistoryQuery {
    std::string machineKey;
    double seconds = 0;
    int sprites = 0;
    std::string allocator;
    std::optional<std::string> baselineLabel;  // only measurements of this label
    // Only measurements of a fixed number of runs (--runs) by this version
    // of the program: its workloads are what the figures compare.
    std::optional<std::string> programVersion;
    // Only measurements of this label, or only those without one when it
    // holds none; not set: any label. A label names a build or a setting,
    // and the spread of its measurements is its own.
    std::optional<std::optional<std::string>> exactLabel;
    // Only measurements that hold each of these sides, by key: the builds
    // given by folder measured now, so that each is compared with its own
    // build's earlier measurement, past those of other builds.
    std::vector<std::string> holding;
    // What each side measured now drew through: a side that drew through
    // other libraries in an earlier measurement is left out of it, as a
    // side it did not measure is (a system upgrade that swapped SDL2 for
    // sdl2-compat is not a change in SDL2).
    SideLibraries sideLibraries;
};

// A saved measurement's figures, as a history page shows them: what it was,
// and each ratio of each test with its interval.
struct SavedMeasurement {
    std::string id, started, programVersion, machineKey, kind;
    std::optional<std::string> label;
    double seconds = 0;
    int sprites = 0, runs = 0;
    SideLibraries sideLibraries;  // what each side drew through, where recorded
    struct Ratio {
        std::string test;
        SavedRatio ratio;
    };
    std::vector<Ratio> ratios;
};

// A measurement found by a query: its id, when it started and its label.
struct FoundMeasurement {
    std::string id, started;
    std::optional<std::string> label;
    std::string libraries;  // its environment's record of every side's libraries, as JSON; empty: none
};

// A trial's frames shown and its time, as a rate is made of them.
struct TrialTime {
    std::string side;
    int framesShown = 0;
    double seconds = 0;
};

class Connection;

// The rows the queries write and read are the schema's (schema.h).
class HistoryStore {
public:
    virtual ~HistoryStore();
    HistoryStore(HistoryStore&&) noexcept;
    HistoryStore& operator=(HistoryStore&&) noexcept;

    // Where the history is, as messages name it: a file's path, a server's
    // address without its password.
    const std::string& name() const { return name_; }

    // Every measurement with its ratios, oldest first.
    std::vector<SavedMeasurement> Measurements() const;

    // The newest saved measurement of the test that the query matches and
    // that holds the test; nullopt when there is none.
    std::optional<SavedTest> Earlier(const std::string& test, const HistoryQuery& query) const;
    // The newest count such measurements, newest first; with ratesOnly,
    // each holds its id, time, label and its sides' rates alone.
    std::vector<SavedTest> Newest(const std::string& test, const HistoryQuery& query, int count,
                                  bool ratesOnly = false) const;

    // Whether any measurement was saved with this label.
    bool HoldsLabel(const std::string& label) const;

    // The documents of every count of work (kind "count"), oldest first.
    std::vector<std::string> CountDocuments() const;

    // The documents of the newest counts of work (kind "count") with this
    // key and --sprites, newest in time first, at most count of them.
    std::vector<std::string> NewestCounts(const std::string& countKey, int sprites, int count) const;

    // Adds the measurement, as its JSON results document (which carries its
    // id), with the label, in one transaction. A measurement whose id is
    // already there is left as it is. False, with the reason in error, when
    // it cannot be written.
    bool Save(const std::string& document, const std::optional<std::string>& label, std::string& error);

    // Adds a measurement's rows in one transaction, unless its id is there:
    // true with added set to whether it was new; false, with the reason in
    // error, when they cannot be written.
    bool Insert(const StoredRows& rows, bool& added, std::string& error);

    // The ids of every measurement, oldest first, and one measurement's rows
    // as they are kept; nullopt for an id it does not hold.
    std::vector<std::string> MeasurementIds() const;
    std::optional<StoredRows> Rows(const std::string& id) const;

protected:
    HistoryStore(std::string name, std::unique_ptr<Connection> connection);

private:
    // The newest count measurements the query matches that hold the test.
    std::vector<FoundMeasurement> Find(const std::string& test, const HistoryQuery& query, int count) const;
    // A measurement's trials of the test in run order, each run's sides in
    // the order they were saved.
    std::vector<TrialTime> TrialTimes(const std::string& id, const std::string& test) const;
    std::vector<SavedRatio> Ratios(const std::string& id, const std::string& test) const;
    // The test's summary in the measurement's document, as JSON text; none
    // where the document holds no such test.
    std::optional<std::string> SummaryOfTest(const std::string& id, const std::string& test) const;
    SavedTest LoadTest(const FoundMeasurement& found, const std::string& test, const HistoryQuery& query,
                       bool ratesOnly) const;

    std::string name_;
    std::unique_ptr<Connection> connection_;
};

// What copying one history into another did.
struct CopyCount {
    int added = 0, alreadyThere = 0;
};

// Copies every measurement of from into to, oldest first, each in its own
// transaction and each once: those whose id is already there are left as
// they are. False, with the reason in error, when one cannot be written;
// count holds what was copied before it.
bool CopyHistory(const HistoryStore& from, HistoryStore& to, CopyCount& count, std::string& error);
