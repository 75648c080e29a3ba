#pragma once

// Where a counted side's work went: the instructions callgrind counted in
// its frames, by the shared object they ran in, by function, and below
// each entry point of a library that the program's own code called.

#include <string>
#include <vector>

// A shared object the side's process ran code in, named by its file's stem
// ("libSDL-1.2" for /usr/lib/x86_64-linux-gnu/libSDL-1.2.so.0.11.4) so that
// two builds of one library are the same part in two counts.
struct LibraryWork {
    std::string name;
    std::string file;  // as the process mapped it; "???" for code with no file (compiled while running)
    bool program = false;  // the runner's own code: the workload
    unsigned long long instructions = 0;
    unsigned long long cycles = 0;  // estimated from the cache simulation; 0 without it
};

// A function's own work (its self cost), or, as an entry point, the work
// below it: everything it and the functions it called did in the calls the
// program's own code made to it.
struct FunctionWork {
    std::string function;
    std::string library;  // its LibraryWork's name
    std::string source;   // the source file callgrind knows, or "" where it knows none
    int line = 0;         // the line that cost most in it, 0 where callgrind knows none
    unsigned long long calls = 0;  // entry points only: the calls made to it
    unsigned long long instructions = 0;
    unsigned long long cycles = 0;  // estimated from the cache simulation; 0 without it
};

struct WorkBreakdown {
    unsigned long long instructions = 0;   // every part's, which is callgrind's total
    std::vector<LibraryWork> libraries;    // every one, most work first
    std::vector<FunctionWork> functions;   // the costliest by own work, most first
    unsigned long long otherFunctions = 0;  // the own work of every function not listed
    std::vector<FunctionWork> entryPoints;  // the costliest, most first
    unsigned long long cycles = 0;          // estimated, every part's; 0 without the cache simulation
    unsigned long long otherFunctionsCycles = 0;
};

// What callgrind's cache simulation (--cache-sim=yes) counts, by line: the
// instructions and data reads and writes, the misses of each in the first
// level of cache, and in the last.
struct CacheEvents {
    unsigned long long ir = 0, dr = 0, dw = 0, i1mr = 0, d1mr = 0, d1mw = 0, ilmr = 0, dlmr = 0, dlmw = 0;
};

// The cycles an access costs where it hits the first level of cache, hits
// the last level, or goes to RAM: iai-callgrind's and CodSpeed's "estimated
// cycles", after Itamar Turner-Trauring's formula. A rough model of a
// machine, not of this one: what it predicts of time is measured by
// scripts/count_agreement.py.
constexpr unsigned long long kL1HitCycles = 1;
constexpr unsigned long long kLastLevelHitCycles = 5;
constexpr unsigned long long kRamAccessCycles = 35;

unsigned long long EstimatedCycles(const CacheEvents& events);

// How many functions and entry points a breakdown keeps.
constexpr size_t kBreakdownFunctions = 60;
constexpr size_t kBreakdownEntryPoints = 30;

// Puts each list costliest first and keeps kBreakdownFunctions functions
// (the own work of the rest joins otherFunctions) and kBreakdownEntryPoints
// entry points.
void RankWork(WorkBreakdown& breakdown);

// The stem a library is named by: its file's name up to ".so"; "run-time code"
// for code with none (llvmpipe's compiled shaders, the program's stubs).
std::string LibraryNameOf(const std::string& file);
