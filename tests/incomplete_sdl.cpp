// A build of SDL 1.2 that has every function the SDL side, SDL_gfx and
// SDL_ttf ask for but SDL_Flip, which only a trial's frames call: the
// benchmark must refuse it before any window opens, not fail mid-trial.
// Nothing here is meant to run; every function but the version aborts.

#include <cstdint>
#include <cstdlib>

namespace {

struct Version {
    std::uint8_t major, minor, patch;
};

}  // namespace

extern "C" const Version* SDL_Linked_Version()
{
    static const Version version = {1, 2, 15};
    return &version;
}

#define ABORTS(name) \
    extern "C" void name() { std::abort(); }
ABORTS(SDL_CreateRGBSurface)
ABORTS(SDL_Delay)
ABORTS(SDL_FillRect)
ABORTS(SDL_FreeSurface)
ABORTS(SDL_GetError)
ABORTS(SDL_GetRGB)
ABORTS(SDL_GetTicks)
ABORTS(SDL_HasMMX)
ABORTS(SDL_Init)
ABORTS(SDL_LoadBMP_RW)
ABORTS(SDL_LockSurface)
ABORTS(SDL_MapRGB)
ABORTS(SDL_MapRGBA)
ABORTS(SDL_Quit)
ABORTS(SDL_RWFromFile)
ABORTS(SDL_SetAlpha)
ABORTS(SDL_SetColorKey)
ABORTS(SDL_SetError)
ABORTS(SDL_SetVideoMode)
ABORTS(SDL_UnlockSurface)
ABORTS(SDL_UpperBlit)
