#include "sides/sdl/libraries.h"

#include <SDL.h>
#include <SDL_rotozoom.h>
#include <SDL_ttf.h>

namespace {

std::string VersionOf(const SDL_version* version)
{
    return VersionText(version->major, version->minor, version->patch);
}

}  // namespace

LoadedLibraries LibrariesSDL()
{
    LoadedLibraries libraries = {
        LibraryHolding("libSDL-1.2.so.0", reinterpret_cast<const void*>(&SDL_Init), VersionOf(SDL_Linked_Version())),
        LibraryHolding("libSDL_gfx.so.15", reinterpret_cast<const void*>(&rotozoomSurface), ""),
        LibraryHolding("libSDL_ttf-2.0.so.0", reinterpret_cast<const void*>(&TTF_Init), VersionOf(TTF_Linked_Version()))};
    // sdl12-compat loads SDL2 by name as it starts, and sdl2-compat SDL3.
    for (const auto& [name, call] : {std::pair("libSDL2-2.0.so.0", VersionCall::kThreeBytes),
                                     std::pair("libSDL3.so.0", VersionCall::kPackedNumber)})
        if (std::optional<LoadedLibrary> beneath = LibraryLoadedAs(name, "SDL_GetVersion", call))
            libraries.push_back(std::move(*beneath));
    return libraries;
}
