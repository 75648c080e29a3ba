#pragma once

// The registry: the libraries the benchmark draws through, one row each.
// What the program knows of each comes from its own folder under sides/;
// a side carries its library's row (tables/sides.h).

#include "sides/shared/library.h"

#include <vector>

struct RegisteredLibrary {
    const LibraryTraits* traits;
    // Its workloads and the rest, where it is drawn in the benchmark's own
    // process; null for a library drawn only in its runner.
    const Library* inProcess;
};

const std::vector<RegisteredLibrary>& Libraries();

// Whether this build of the program draws the library: linked into it, or
// its runner built beside it (a library not found at build time is not).
bool IsBuilt(const RegisteredLibrary& library);

// Whether this build of the program made the runner of that name.
bool IsRunnerBuilt(const char* runner);
