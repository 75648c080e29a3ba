#pragma once

// Which file a library was loaded from, and the version it reports, as the
// process that draws a side sees them: a build given by folder, or a
// distribution's replacement of a library, shows here which one ran.

#include <string>
#include <vector>

struct LoadedLibrary {
    std::string name;     // the name its users ask for: "libSDL-1.2.so.0"
    std::string file;     // the file mapped, links resolved; empty when unknown
    std::string version;  // as the library reports it at run time; empty where it reports none
};
using LoadedLibraries = std::vector<LoadedLibrary>;

// The library that holds the code at address (any of its functions).
LoadedLibrary LibraryHolding(const char* name, const void* address, std::string version);

// "1.2.60" from three parts.
std::string VersionText(int major, int minor, int patch);
