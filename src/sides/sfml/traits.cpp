#include "sides/sfml/traits.h"

const LibraryTraits kTraitsSFML = {"sfml", "SFML", "libsfml-graphics.so.2.5", false, true, "sdl-sfml-side", false, true};
