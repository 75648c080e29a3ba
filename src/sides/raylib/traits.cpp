#include "sides/raylib/traits.h"

const LibraryTraits kTraitsRaylib = LibraryTraits{"raylib", "raylib", "libraylib.so.600", "sdl-sfml-raylib"}
                                        .ThroughOpenGl()
                                        .OwnProcess()
                                        .DrawnThrough("raylib over GLFW")
                                        .Coloured("#16a085");
