#pragma once

#include "sides/shared/library_traits.h"

// SDL 1.2 (with SDL_gfx and SDL_ttf): it hands the X server the whole screen
// each frame.
extern const LibraryTraits kTraitsSDL;
