#pragma once

// Sides drawn through another build of their library: "sdl@FOLDER" on the
// command line, whose runner finds the library (and the libraries that
// depend on it) in FOLDER first. Both steps come before any window opens.

#include "tables/sides.h"

#include <optional>
#include <string>
#include <vector>

// The side for library drawn through the build in folder: the folder must
// exist and hold, under the names their users ask for, the library's file
// and those built with it for it alone (SFML's window and system modules,
// Allegro's addons: its registry entry says which). The file it holds says
// which binary interface of the library the build has (SFML 2.5's or 2.6's),
// and so the runner that draws it, which this program must have been built
// with. Nullopt, with the reason in error, when it does not.
std::optional<Side> AddBuildInFolder(const Side& library, const std::string& folder, std::string& error);

// Has every side drawn in a runner load its libraries there (a side whose
// library cannot load is refused, naming the library), and each side given
// by folder: checks
// that its library came from its folder, and names and keys it (in the
// list) by the build it found: "SDL 1.2.60 (sdl12-compat)", by the version the library reports
// (or its file's name carries) and the folder's name, and "sdl@1.2.60-" with
// the library file's CRC-32, so that two builds never share a key. The
// libraries of its build that the folder holds beneath and beside its own
// are named and keyed after it ("SDL2 2.32.4 (sdl2 with SDL2_ttf 2.24.0)").
// Beside a build of its own library, the library the linker finds is named
// by its version too ("SDL 1.2.15"), its key unchanged. False, with a one-line reason
// naming the side, for a build that fails to load or lacks a function the
// side calls.
bool IdentifyBuildSides(std::vector<Side>& sides, std::string& error);
