#include "sides/sdl3/traits.h"

const LibraryTraits kTraitsSDL3 = LibraryTraits{"sdl3", "SDL3", "libSDL3.so.0", "sdl-sfml-sdl3"}
                                      .ThroughOpenGl()
                                      .OwnProcess()
                                      .DrawnThrough("SDL3's renderer and SDL3_ttf's text engine")
                                      .Coloured("#c0392b");
