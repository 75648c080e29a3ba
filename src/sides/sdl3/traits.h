#pragma once

#include "sides/shared/library_traits.h"

// SDL3's own renderer, which draws through OpenGL here, as SDL2's does. SDL3
// exports the names SDL 1.2 and SDL2 do: it always draws in a process of
// its own.
extern const LibraryTraits kTraitsSDL3;
