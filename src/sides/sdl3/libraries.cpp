#include "sides/sdl3/libraries.h"

#include <SDL3/SDL.h>
#include <SDL3_ttf/SDL_ttf.h>

namespace {

// SDL3 reports a version as major * 1000000 + minor * 1000 + patch.
std::string VersionOf(int packed)
{
    return VersionText(packed / 1000000, packed / 1000 % 1000, packed % 1000);
}

}  // namespace

LoadedLibraries LibrariesSDL3()
{
    return {LibraryHolding("libSDL3.so.0", reinterpret_cast<const void*>(&SDL_Init), VersionOf(SDL_GetVersion())),
            LibraryHolding("libSDL3_ttf.so.0", reinterpret_cast<const void*>(&TTF_Init), VersionOf(TTF_Version()))};
}
