/*
 * Reports each library's version as asked of the loaded library, not the headers, paired with the
 * address of a function in it.
 */
#include "sides/sdl2/libraries.h"

#include <SDL.h>
#include <SDL_ttf.h>

LoadedLibraries LibrariesSDL2()
{
    SDL_version sdl;
    SDL_GetVersion(&sdl);
    const SDL_version* ttf = TTF_Linked_Version();
    return {LibraryHolding("libSDL2-2.0.so.0", reinterpret_cast<const void*>(&SDL_Init),
                           VersionText(sdl.major, sdl.minor, sdl.patch)),
            LibraryHolding("libSDL2_ttf-2.0.so.0", reinterpret_cast<const void*>(&TTF_Init),
                           VersionText(ttf->major, ttf->minor, ttf->patch))};
}
