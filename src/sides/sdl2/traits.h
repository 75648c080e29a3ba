#pragma once

#include "sides/shared/library_traits.h"

// SDL2's own renderer, which draws through OpenGL here, as SFML's does
// (under SDL_RENDER_DRIVER=software its frames are copied by the X server).
// SDL 1.2 and SDL2 export the same names: it always draws in a process of
// its own.
extern const LibraryTraits kTraitsSDL2;
