#pragma once

// Which file a library was loaded from, and the version it reports, as the
// process that draws a side sees them: a build given by folder, or a
// distribution's replacement of a library, shows here which one ran.

#include <optional>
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

// How a library loaded by name reports its version, found in it by symbol:
// a function that fills three bytes (major, minor, patch), or one that
// returns major * 1000000 + minor * 1000 + patch.
enum class VersionCall { kThreeBytes, kPackedNumber };

// The library this process loaded under name, if it did (a library beneath
// another loads it at run time, by name): its file, and the version the
// function versionSymbol reports as the call says. Nullopt where it is not
// loaded.
std::optional<LoadedLibrary> LibraryLoadedAs(const char* name, const char* versionSymbol, VersionCall call);

// "1.2.60" from three parts.
std::string VersionText(int major, int minor, int patch);

// "3.2.10" from a version packed as major * 1000000 + minor * 1000 + patch.
std::string PackedVersionText(int packed);
