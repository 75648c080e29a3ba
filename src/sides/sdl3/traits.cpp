#include "sides/sdl3/traits.h"

const LibraryTraits kTraitsSDL3 = {"sdl3", "SDL3", "libSDL3.so.0", false, true, "sdl-sfml-sdl3", true, false};
