#include "sides/sdl2/traits.h"

const LibraryTraits kTraitsSDL2 = {"sdl2", "SDL2", "libSDL2-2.0.so.0", false, true, "sdl-sfml-sdl2", true, false};
