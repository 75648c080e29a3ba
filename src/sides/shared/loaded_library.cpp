/*
 * Asks the dynamic loader which mapped file contains an address, then resolves the links in that
 * file's path.
 */
#include "sides/shared/loaded_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

LoadedLibrary LibraryHolding(const char* name, const void* address, std::string version)
{
    LoadedLibrary library{name, "", std::move(version)};
    Dl_info info;
    // An address in no loaded object leaves file empty.
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return library;
    char resolved[PATH_MAX];
    // When realpath fails, the loader's own path is kept.
    library.file = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    return library;
}

std::string VersionText(int major, int minor, int patch)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}
