#pragma once

// The sides the benchmark compares, one row each. Results, summaries and
// exports hold a list of sides and look each one up here; the first side of
// a list is the one every other is compared with.
//
// A side is a library and the build it runs on. The four libraries, as the
// dynamic linker finds them, are the enumeration's values; a side drawn
// through another build of its library (a folder whose copy of the library
// is found first) is added to the table once the command line names it, and
// takes the values from kLibraryCount on.

#include <optional>
#include <string>
#include <vector>

enum class Side : int { kSDL, kSFML, kSDL2, kAllegro };
constexpr int kLibraryCount = 4;

struct SideRow {
    Side side;
    std::string name;  // as the report writes it: "SDL", "SDL 1.2.60 (sdl12-compat)"
    std::string key;   // in the exports' field names and the history: "sdl", "sdl@1.2.60-3f2a9c1b"
    // Whose workloads it draws: one of the four, whose traits
    // (tables/libraries.h) it shares whatever the build.
    Side library;
    std::string folder;  // where its library is found first; empty for the linker's own choice
};

const SideRow& SideAt(Side side);
const char* SideName(Side side);
const char* SideKey(Side side);

// The library a side draws through: the side itself for the four.
Side LibraryOf(Side side);

// Whether the side runs in a process of its own (SDL2, and every build
// given by folder).
bool RunsInRunner(Side side);

// The side whose key this is, among the four and the builds added so far;
// none for a key no such side has.
std::optional<Side> SideOfKey(const std::string& key);

// The name of the side with this key as the report writes it; for a build
// no results file at hand names, its library, version and checksum from the
// key ("SDL 1.2.60 (build 5a8e508b)"); the key itself for any other.
std::string NameOfKey(const std::string& key);

// The file name under which each library's side is found in a folder, as
// its programs ask the dynamic linker for it: "libSDL-1.2.so.0".
const char* LibraryFileName(Side library);

// Adds a side drawn through library's build in folder (an absolute path),
// named and keyed provisionally as "sdl@FOLDER" until IdentifyBuild says
// which build it is. The same library and folder give the same side.
Side AddBuildSide(Side library, const std::string& folder);

// A side a results file or the history names by key and name, as it was
// measured: a build given by folder then, known now by the name it was
// measured under so that its figures are compared with its own build's and
// no other's. None for a key of no library.
std::optional<Side> RecordedSide(const std::string& key, const std::string& name);

// Names and keys a side added by AddBuildSide once its build is known.
void IdentifyBuild(Side side, const std::string& name, const std::string& key);

// The sides of the plain benchmark, SDL first.
const std::vector<Side>& DefaultSides();

// The four libraries, in the order of the Side enumeration.
std::vector<Side> AllSides();

// The order the sides run in during run number run (from 1): the list turned
// by one place per run, so that each goes first in turn and a slow drift of
// the machine favours none. Run 1 keeps the list's order.
std::vector<Side> RunOrder(const std::vector<Side>& sides, int run);
