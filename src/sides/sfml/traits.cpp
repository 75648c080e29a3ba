#include "sides/sfml/traits.h"

const LibraryTraits kTraitsSFML = LibraryTraits{"sfml", "SFML", "libsfml-graphics.so.2.5", "sdl-sfml-side"}
                                      .ThroughOpenGl()
                                      .InPlainBenchmark()
                                      .Coloured("#e07b00");
