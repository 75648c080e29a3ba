#include "sides/sdl2/traits.h"

namespace {

// sdl2-compat loads SDL3 by name as it starts.
constexpr LibraryBeneath kBeneathSDL2[] = {{"libSDL3.so.0", VersionCall::kPackedNumber}, {nullptr, {}}};

}  // namespace

const LibraryTraits kTraitsSDL2 = LibraryTraits{"sdl2", "SDL2", "libSDL2-2.0.so.0", "sdl-sfml-sdl2"}
                                      .ThroughOpenGl()
                                      .OwnProcess()
                                      .Beneath(kBeneathSDL2)
                                      .DrawnThrough("SDL2's renderer")
                                      .Coloured("#3a9a4a");
