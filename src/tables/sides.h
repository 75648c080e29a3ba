#pragma once

// The sides the benchmark compares. A side is a library and the build it
// runs on: the library as the dynamic linker finds it ("sdl"), or another
// build of it in a folder found first ("sdl@FOLDER"). A side is a value,
// made from the command line, a results file or the history and passed
// where it is needed; the first side of a list is the one every other is
// compared with.

#include "tables/libraries.h"

#include <optional>
#include <string>
#include <vector>

struct Side {
    const RegisteredLibrary* library = nullptr;  // its library's row in the registry, which outlives it
    std::string folder;  // where its library is found first; empty for the linker's own choice
    std::string name;    // as the report writes it: "SDL", "SDL 1.2.60 (sdl12-compat)"
    std::string key;     // in the exports' field names and the history: "sdl", "sdl@1.2.60-3f2a9c1b"
    // Which of its library's binary interfaces its build has: 0 the one this
    // program links, 1 the next (LibraryTraits::laterInterface), and so on.
    int interface = 0;
};

// Two sides are one where their keys are: a build is known by its key
// wherever it was measured.
bool operator==(const Side& a, const Side& b);
bool operator!=(const Side& a, const Side& b);

// The traits of the library the side draws through, of its build's binary
// interface.
const LibraryTraits& TraitsOf(const Side& side);

// The library the side draws through, as this process links it; null where
// it is drawn only in its runner.
const Library* InProcessLibraryOf(const Side& side);

// Whether this build of the program draws the side's library (IsBuilt).
bool IsBuilt(const Side& side);

// The key of the library the side draws through: "sdl" for "sdl@...".
const char* LibraryKey(const Side& side);

// Whether the side runs in a process of its own (a library whose names
// clash with another's, and every build given by folder).
bool RunsInRunner(const Side& side);

// The side of the library with this key, as the linker finds it; none for
// a key of no library.
std::optional<Side> LibrarySide(const std::string& key);

// The name of the side with this key as the report writes it: a library's
// name for its key; for a build, its library, version and checksum from
// the key ("SDL 1.2.60 (build 5a8e508b)"); the key itself for any other.
std::string NameOfKey(const std::string& key);

// The file name under which the side's library is found in a folder, as
// its programs ask the dynamic linker for it: "libSDL-1.2.so.0".
const char* LibraryFileName(const Side& side);

// The side drawn through its library's build in folder (an absolute path),
// of that binary interface, named and keyed "sdl@FOLDER" until its build is
// identified (tables/builds.h).
Side BuildSide(const Side& library, const std::string& folder, int interface = 0);

// A side a results file or the history names by key, as it was measured: a
// library under its name, a build under the name it was measured by, so
// that its figures are compared with its own build's and no other's. None
// for a key of no library.
std::optional<Side> RecordedSide(const std::string& key, const std::string& name);

// The sides of the plain benchmark, the baseline first.
const std::vector<Side>& DefaultSides();

// Every library as the linker finds it, in the registry's order.
std::vector<Side> AllSides();

// Those this build of the program draws (tables/libraries.h, IsBuilt).
std::vector<Side> BuiltSides();

// The order the sides run in during run number run (from 1): the list turned
// by one place per run, so that each goes first in turn and a slow drift of
// the machine favours none. Run 1 keeps the list's order.
std::vector<Side> RunOrder(const std::vector<Side>& sides, int run);
