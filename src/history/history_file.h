#pragma once

// The history file: an SQLite database that keeps every measurement saved
// to it (when, the program's version, the settings, the environment and the
// machine key, the label, every trial and every ratio with its interval),
// and gives back the earlier measurement each test's change is taken
// against. One measurement is written in one transaction, in WAL mode with
// a busy timeout, so that programs saving to one file at once all land and
// a program killed in the middle leaves the file whole, the measurement
// either all there or absent.

#include "analyse/change.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

// The schema this program writes (PRAGMA user_version), and the
// application id that tells its files from other programs' databases.
constexpr int kHistorySchemaVersion = 1;
constexpr int kHistoryApplicationId = 0x53534642;  // "SSFB"

// What ties measurements to one machine: the CPU, the OpenGL renderer, the
// libraries' versions and the kernel, from an environment as the JSON
// export holds it.
std::string MachineKey(const nlohmann::ordered_json& environment);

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
};

// A saved measurement's figures, as a history page shows them: what it was,
// and each ratio of each test with its interval.
struct SavedMeasurement {
    std::string id, started, programVersion, machineKey, kind;
    std::optional<std::string> label;
    double seconds = 0;
    int sprites = 0, runs = 0;
    struct Ratio {
        std::string test;
        SavedRatio ratio;
    };
    std::vector<Ratio> ratios;
};

// Where a history kept without asking cannot be written: its directory
// cannot be made (made here where missing, with its parents), or it or the
// file cannot be written. Nullopt where it can.
std::optional<std::string> ProblemWritingHistory(const std::string& path);

class HistoryFile {
public:
    // Opens the file, or makes it with the schema when it does not exist or
    // is empty. Nullopt, with the reason in error and the file as it was,
    // when it is not an SQLite database, is another program's database, has
    // a newer schema, or it or its directory cannot be written.
    static std::optional<HistoryFile> Open(const std::string& path, std::string& error);

    // Opens a history that exists, to read it only. Nullopt, with the reason
    // in error, when the file is missing, is not an SQLite database, is
    // another program's database or an empty one, or has a newer schema.
    static std::optional<HistoryFile> OpenToRead(const std::string& path, std::string& error);

    // Every measurement with its ratios, oldest first.
    std::vector<SavedMeasurement> Measurements() const;

    HistoryFile(HistoryFile&&) noexcept;
    HistoryFile& operator=(HistoryFile&&) noexcept;
    ~HistoryFile();

    // The newest saved measurement of the test that the query matches and
    // that holds the test; nullopt when there is none.
    std::optional<SavedTest> Earlier(const std::string& test, const HistoryQuery& query) const;
    // The newest count such measurements, newest first; with ratesOnly,
    // each holds its id, time, label and its sides' rates alone.
    std::vector<SavedTest> Newest(const std::string& test, const HistoryQuery& query, int count,
                                  bool ratesOnly = false) const;

    // Adds the measurement, as its JSON results document (which carries its
    // id), with the label, in one transaction: each frame time once, in its
    // trial's row, and the document without them. A measurement whose id is
    // already there is left as it is. False, with the reason in error, when
    // it cannot be written.
    bool Save(const std::string& document, const std::optional<std::string>& label, std::string& error);

    const std::string& path() const { return path_; }

private:
    HistoryFile(std::string path, std::unique_ptr<SQLite::Database> database);
    SavedTest LoadTest(const std::string& id, const std::string& started, const std::optional<std::string>& label,
                       const std::string& test, bool ratesOnly) const;
    std::string path_;
    std::unique_ptr<SQLite::Database> database_;
};
