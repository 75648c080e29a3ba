#pragma once

// The SDL side: the five workloads drawn through SDL 1.2 with SDL_gfx and SDL_ttf.

#include "sides/shared/library.h"

extern const Library kLibrarySDL;
