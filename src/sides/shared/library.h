#pragma once

// What a library's folder gives a process that draws through it: the five
// workloads, the snapshots, the libraries it loaded and what it says of
// itself for the environment record. Each folder defines one (library.cpp);
// the process that links the library lists it (tables/libraries.cpp for the
// benchmark's own, a runner's main for a library drawn only in its runner).

#include "sides/shared/library_traits.h"
#include "sides/shared/loaded_library.h"
#include "sides/shared/scene.h"
#include "sides/shared/snapshot_frames.h"
#include "sides/shared/trial.h"
#include "sides/shared/workloads.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Fields of the environment record, by name, in order: {"sdl_version", "1.2.15"}.
using RecordFields = std::vector<std::pair<std::string, std::string>>;

struct LibraryDescription {
    RecordFields fields;
    // The OpenGL it draws with, through a context it makes for the purpose;
    // absent for a library that draws no OpenGL, and without a display.
    std::optional<std::string> glVendor, glRenderer, glVersion;
};

struct Library {
    const LibraryTraits* traits;
    std::array<TestFunction, kWorkloadCount> workloads;  // in kWorkloadNames' order
    // One frame of each workload from the scene; false, with a one-line
    // reason, where the library or an input file could not be set up.
    bool (*drawSnapshots)(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error);
    LoadedLibraries (*libraries)();
    LibraryDescription (*describe)();
    // Lets go of what its trials keep from one to the next (SFML's fonts);
    // null where they keep nothing.
    void (*releaseCaches)();
};
