/*
 * Lists SDL3 and SDL3_ttf, each found through the address of a function it exports, with its
 * packed version number turned into text.
 */
#include "sides/sdl3/libraries.h"

#include <SDL3/SDL.h>
#include <SDL3_ttf/SDL_ttf.h>

LoadedLibraries LibrariesSDL3()
{
    return {LibraryHolding("libSDL3.so.0", reinterpret_cast<const void*>(&SDL_Init), PackedVersionText(SDL_GetVersion())),
            LibraryHolding("libSDL3_ttf.so.0", reinterpret_cast<const void*>(&TTF_Init), PackedVersionText(TTF_Version()))};
}
