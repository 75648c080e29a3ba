#pragma once

// What the libraries say of themselves for the environment record, and the
// files they were loaded from.

#include "sides/shared/library.h"
#include "tables/sides.h"

#include <optional>
#include <string>
#include <vector>

// What the libraries every record describes (SDL 1.2's and SFML's, the
// plain benchmark's) say, whatever the sides measured, in the registry's
// order.
std::vector<LibraryDescription> DescribeLibrariesOfEveryRecord();

// What a side measured adds of its library: nothing for the plain
// benchmark's libraries, which every record describes, nor for their builds
// (their libraries say what they are); for the others, the fields their own
// folder gives (SDL2's version and renderer, from its runner, which opens a
// window; Allegro's version), each named after the side's key for a build
// given by folder ("sdl2@2.32.54-faa6653b sdl2_renderer").
RecordFields DescribeSideLibrary(const Side& side);

// The libraries the side draws through, as the process that draws it
// loaded them: this one, or the side's runner. Nullopt, with a one-line
// reason in error, where the runner cannot load them.
std::optional<LoadedLibraries> LibrariesOfSide(const Side& side, std::string& error);
