#include "sides/sdl/traits.h"

const LibraryTraits kTraitsSDL = {"sdl", "SDL", "libSDL-1.2.so.0", true, false, "sdl-sfml-side", false, true};
