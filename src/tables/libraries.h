#pragma once

// The libraries the benchmark draws through, one row each, in the order of
// the Side enumeration: what the program knows of each comes from its own
// folder under sides/.

#include "sides/shared/library_traits.h"
#include "tables/sides.h"

#include <array>

const std::array<const LibraryTraits*, kLibraryCount>& Libraries();

// The traits of the library a side draws through.
const LibraryTraits& TraitsOf(Side side);
