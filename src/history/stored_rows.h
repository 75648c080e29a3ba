#pragma once

// A measurement as a history keeps it, whatever holds the history: one row
// of what it was, a row per trial with its frame times, and a row per ratio
// of each test. Made from the JSON results document in one place, so that a
// file and a server keep a measurement alike, and a copy from one to the
// other keeps it as it was.

#include "analyse/change.h"
#include "history/side_libraries.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

// What ties measurements to one machine: the CPU, the OpenGL renderer, the
// plain benchmark's libraries' versions and the kernel, from an environment
// as the JSON export holds it. Histories key their measurements by it as
// they always have; what each side drew through is compared side by side
// (SideLibraries).
std::string MachineKey(const nlohmann::ordered_json& environment);

// What a count of work (--count instructions) is comparable by, as the
// history keys it in place of the machine: the CPU's instruction-set
// features, the OpenGL renderer, every side's libraries (file and version)
// and the program's version; not the machine's speed.
std::string CountKey(const nlohmann::ordered_json& environment, const std::string& programVersion);

struct MeasurementRow {
    std::string id, started, programVersion;
    std::optional<std::string> label;
    std::string machineKey, kind;  // kind: single, runs, precision, sweep, count
    double seconds = 0;
    int sprites = 0, warmup = 0;
    std::string sides;  // keys in order, the first the baseline: "sdl,sfml"
    std::string allocator;
    bool interrupted = false;
    // The results document, its trials' frame times left out (they are in
    // the trials' rows), without indentation.
    std::string document;
};

struct TrialRow {
    std::string test;
    int sprites = 0, run = 0;
    std::string side;
    int frames = 0, framesShown = 0;
    double seconds = 0;
    std::optional<double> wallSeconds;
    std::string frameMs;  // JSON array: each frame's time
};

struct RatioRow {
    std::string test, side, baseline;
    int runs = 0;
    std::optional<long long> percent;
    std::optional<double> low, high, degreesOfFreedom;
    std::string verdict;
};

struct StoredRows {
    MeasurementRow measurement;
    std::vector<TrialRow> trials;
    std::vector<RatioRow> ratios;
};

// The rows of a measurement from its JSON results document (which carries
// its id) and its label. Throws nlohmann's exceptions when the document
// lacks what a results file holds.
StoredRows RowsOfDocument(const std::string& document, const std::optional<std::string>& label);

// The rows as a copy keeps them: as they were, but the document without
// the frame times that older files kept in it as well as in the trials.
StoredRows RowsAsKept(StoredRows rows);
