#include "sides/sdl2/traits.h"

namespace {

// sdl2-compat loads SDL3 by name as it starts.
constexpr LibraryBeneath kBeneathSDL2[] = {{"libSDL3.so.0", VersionCall::kPackedNumber}, {nullptr, {}}};

// SDL2_ttf is a library of its own, which a build of SDL2 may bring or
// leave to the system's.
constexpr LibraryBeside kBesideSDL2[] = {{"libSDL2_ttf-2.0.so.0", false}, {nullptr, false}};

}  // namespace

const LibraryTraits kTraitsSDL2 = LibraryTraits{"sdl2", "SDL2", "libSDL2-2.0.so.0", "sdl-sfml-sdl2"}
                                      .ThroughOpenGl()
                                      .OwnProcess()
                                      .Beneath(kBeneathSDL2)
                                      .Beside(kBesideSDL2)
                                      .DrawnThrough("SDL2's renderer")
                                      .Coloured("#3a9a4a");
