#pragma once

#include "sides/shared/loaded_library.h"

// SDL 1.2, SDL_gfx and SDL_ttf as this process loaded them. SDL_gfx reports
// no version at run time.
LoadedLibraries LibrariesSDL();
