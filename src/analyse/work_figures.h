#pragma once

// Where a side's counted work went, per frame: each library's share, the
// costliest functions' and the work below each entry point; and, between
// two counts of a side, the parts whose work per frame moved most.

#include "measure/work_breakdown.h"

#include <optional>
#include <string>
#include <vector>

// A library's whole work, or a function's in one, per frame.
struct WorkPart {
    std::string library;
    std::string function;       // empty for a library's whole
    std::string file;           // a library's file, a function's source ("" where unknown)
    int line = 0;               // a function's costliest line, 0 where unknown
    bool program = false;       // the runner's own code
    unsigned long long calls = 0;  // an entry point's calls
    unsigned long long instructions = 0;  // over the counted frames
    double perFrame = 0;
    double share = 0;  // of the side's work
    unsigned long long cycles = 0;  // estimated over the counted frames; 0 without the cache simulation
    double cyclesPerFrame = 0;
};

struct WorkFigures {
    std::vector<WorkPart> libraries;    // every one, most first
    std::vector<WorkPart> functions;    // the costliest by own work, most first
    WorkPart otherFunctions;            // the own work of every function not listed
    std::vector<WorkPart> entryPoints;  // the work below each, most first
};

WorkFigures WorkFiguresOf(const WorkBreakdown& breakdown, int frames);

// A part's work per frame in two counts; a part one count does not list
// did none there (or, for a function, less than the least it lists).
struct PartChange {
    std::string library, function;
    double before = 0, after = 0;
    double change = 0;               // after - before
    std::optional<double> percent;   // of before; none where before was none
};

// The libraries and functions whose work per frame changed most, the
// largest change first, each at least a twentieth of the largest.
struct WorkMoved {
    std::vector<PartChange> libraries;  // at most kMovedLibraries
    std::vector<PartChange> functions;  // at most kMovedFunctions
};
constexpr size_t kMovedLibraries = 3;
constexpr size_t kMovedFunctions = 5;

WorkMoved WorkMovedBetween(const WorkFigures& before, const WorkFigures& after);
