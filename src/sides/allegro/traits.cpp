#include "sides/allegro/traits.h"

const LibraryTraits kTraitsAllegro = {"allegro", "Allegro", "liballegro.so.5.2", false, true, "sdl-sfml-side", false, false};
