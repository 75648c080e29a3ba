#include "sides/allegro/traits.h"

const LibraryTraits kTraitsAllegro = LibraryTraits{"allegro", "Allegro", "liballegro.so.5.2", "sdl-sfml-side"}
                                          .ThroughOpenGl()
                                          .DrawnThrough("Allegro 5")
                                          .Coloured("#8e44ad");
