#pragma once

// The registry: the libraries the benchmark draws through, one row each.
// What the program knows of each comes from its own folder under sides/;
// a side names its library by its row.

#include "sides/shared/library.h"
#include "tables/sides.h"

#include <vector>

struct RegisteredLibrary {
    const LibraryTraits* traits;
    // Its workloads and the rest, where it is drawn in the benchmark's own
    // process; null for a library drawn only in its runner.
    const Library* inProcess;
};

const std::vector<RegisteredLibrary>& Libraries();

// Whether this build of the program draws the side's library: linked into
// it, or its runner built beside it (a library not found at build time is
// not).
bool IsBuilt(const Side& side);

// The traits of the library a side draws through.
const LibraryTraits& TraitsOf(const Side& side);

// The library a side draws through, as this process links it; null where
// it is drawn only in its runner.
const Library* InProcessLibraryOf(const Side& side);
