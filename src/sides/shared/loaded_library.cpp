/*
 * Asks the dynamic linker which file a library in this process came from, and resolves its links
 * where realpath can. LibraryHolding starts from an address and takes the version from its caller;
 * LibraryLoadedAs starts from a name and calls the version function it finds by symbol, turning
 * the answer into text through VersionText or PackedVersionText.
 */
#include "sides/shared/loaded_library.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>

LoadedLibrary LibraryHolding(const char* name, const void* address, std::string version)
{
    LoadedLibrary library{name, "", std::move(version)};
    Dl_info info;
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return library;
    char resolved[PATH_MAX];
    library.file = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    return library;
}

std::optional<LoadedLibrary> LibraryLoadedAs(const char* name, const char* versionSymbol, VersionCall call)
{
    // Only a library already loaded is found: this loads none.
    void* handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return std::nullopt;
    LoadedLibrary library{name, "", ""};
    link_map* map = nullptr;
    char resolved[PATH_MAX];
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        library.file = realpath(map->l_name, resolved) ? resolved : map->l_name;
    // The cast is unchecked, so call must match the function's real signature.
    if (void* function = dlsym(handle, versionSymbol)) {
        if (call == VersionCall::kThreeBytes) {
            unsigned char parts[3] = {};
            reinterpret_cast<void (*)(unsigned char*)>(function)(parts);
            library.version = VersionText(parts[0], parts[1], parts[2]);
        } else {
            const int packed = reinterpret_cast<int (*)()>(function)();
            library.version = PackedVersionText(packed);
        }
    }
    // Even with RTLD_NOLOAD, dlopen takes a reference, given back here once the path and version
    // are copied.
    dlclose(handle);
    return library;
}

std::string VersionText(int major, int minor, int patch)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::string PackedVersionText(int packed)
{
    // 3002010 splits into 3, 2 and 10.
    return VersionText(packed / 1000000, packed / 1000 % 1000, packed % 1000);
}
