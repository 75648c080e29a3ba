#include "sides/sdl/traits.h"

namespace {

// sdl12-compat loads SDL2 by name as it starts, and sdl2-compat SDL3.
constexpr LibraryBeneath kBeneathSDL[] = {
    {"libSDL2-2.0.so.0", VersionCall::kThreeBytes}, {"libSDL3.so.0", VersionCall::kPackedNumber}, {nullptr, {}}};

}  // namespace

const LibraryTraits kTraitsSDL = LibraryTraits{"sdl", "SDL", "libSDL-1.2.so.0", "sdl-sfml-side"}
                                     .BesideXServer()
                                     .InPlainBenchmark()
                                     .Beneath(kBeneathSDL)
                                     .DrawnThrough("SDL 1.2")
                                     .Coloured("#2f6db5");
