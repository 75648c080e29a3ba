#pragma once

// What the figures were measured on: library versions, the OpenGL driver,
// the X server, the machine and the build. Gathered once, before any test.

#include "measure/placement.h"
#include "process/allocator.h"
#include "tables/descriptions.h"

#include <optional>
#include <string>

struct Environment {
    // What the libraries of every record (the plain benchmark's) say of
    // themselves, by the record's field names: "sdl_version", ...
    RecordFields libraryFields;
    // What the other sides measured say of their libraries (SDL2's version
    // and renderer, Allegro's version).
    RecordFields sideLibraries;
    // Every side's libraries as the process that draws it loaded them, by
    // the side's key: which file each came from, and its version.
    std::vector<std::pair<std::string, LoadedLibraries>> libraries;
    // Through a context the first of those libraries to draw with OpenGL
    // makes for the purpose; absent without a display.
    std::optional<std::string> glVendor, glRenderer, glVersion;
    // Absent without a display.
    std::optional<std::string> xDisplay, xVendor;
    std::optional<int> xRelease, screenWidth, screenHeight, screenDepth;
    std::string cpuModel;
    // The instruction-set extensions the CPU offers that code is chosen by
    // at run time ("sse4_2 avx avx2 ..."), as /proc/cpuinfo lists them:
    // what a count of instructions depends on besides the builds.
    std::string cpuFeatures;
    int logicalCores = 0;
    std::string operatingSystem;
    std::string kernel;
    std::string compiler;
    std::string buildType;
    bool optimised = false;
    bool sanitised = false;
    AllocatorPolicy allocator = AllocatorPolicy::kSystem;  // in force for the trials
    bool freedMemoryKept = false;  // as the policy behaves, measured in this process
    Placement placement;                                   // of the trials' threads
};

// Of a "flags" line of /proc/cpuinfo, the vector and bit-manipulation
// extensions that libraries choose their code by, in a fixed order.
std::string InstructionSetFeatures(const std::string& flags);

// The sides given say what they are too (SDL2's runner opens a window).
Environment ProbeEnvironment(AllocatorPolicy allocator, const Placement& placement, const std::vector<Side>& sides);
