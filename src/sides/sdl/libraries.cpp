/*
 * Lists the three libraries the SDL side calls directly, each found through the address of one of
 * its own functions, then adds those beneath them that the traits name and this process has
 * loaded.
 */
#include "sides/sdl/libraries.h"

#include "sides/sdl/traits.h"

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
    // The list ends at the entry whose fileName is null; without it the loop would run past the
    // array. A library not found gives no value and is left out.
    for (const LibraryBeneath* beneath = kTraitsSDL.beneath; beneath->fileName; ++beneath)
        if (std::optional<LoadedLibrary> loaded =
                LibraryLoadedAs(beneath->fileName, "SDL_GetVersion", beneath->versionCall))
            libraries.push_back(std::move(*loaded));
    return libraries;
}
