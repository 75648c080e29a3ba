#include "sides/sdl3/traits.h"

namespace {

// SDL3_ttf is a library of its own, which a build of SDL3 may bring or
// leave to the one found beside the program.
constexpr LibraryBeside kBesideSDL3[] = {{"libSDL3_ttf.so.0", false}, {nullptr, false}};

}  // namespace

const LibraryTraits kTraitsSDL3 = LibraryTraits{"sdl3", "SDL3", "libSDL3.so.0", "sdl-sfml-sdl3"}
                                      .ThroughOpenGl()
                                      .OwnProcess()
                                      .Beside(kBesideSDL3)
                                      .DrawnThrough("SDL3's renderer and SDL3_ttf's text engine")
                                      .Coloured("#c0392b");
