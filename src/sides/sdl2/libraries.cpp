/*
 * Lists SDL2 and SDL2_ttf with the versions they report at run time, then whichever libraries
 * beneath SDL2 turn out to be loaded. The first two are found through the address of a function
 * each exports, the others by file name from the side's traits.
 */
#include "sides/sdl2/libraries.h"

#include "sides/sdl2/traits.h"

#include <SDL.h>
#include <SDL_ttf.h>

LoadedLibraries LibrariesSDL2()
{
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    const SDL_version* ttf = TTF_Linked_Version();
    LoadedLibraries libraries = {LibraryHolding("libSDL2-2.0.so.0", reinterpret_cast<const void*>(&SDL_Init),
                                                VersionText(sdl.major, sdl.minor, sdl.patch)),
                                 LibraryHolding("libSDL2_ttf-2.0.so.0", reinterpret_cast<const void*>(&TTF_Init),
                                                VersionText(ttf->major, ttf->minor, ttf->patch))};
    // The table ends at the entry with a null fileName. It names only libSDL3.so.0 here, so the
    // list holds two entries, or three when that one is loaded.
    for (const LibraryBeneath* beneath = kTraitsSDL2.beneath; beneath->fileName; ++beneath)
        if (std::optional<LoadedLibrary> loaded =
                LibraryLoadedAs(beneath->fileName, "SDL_GetVersion", beneath->versionCall))
            libraries.push_back(std::move(*loaded));
    return libraries;
}
