#include "sides/sfml/traits.h"

namespace {

// The graphics module is linked with the window module, and that with the
// system module: one version of all three, which SFML's build makes
// together. They report no version at run time.
constexpr LibraryBeneath kBeneathSFML[] = {{"libsfml-window.so.2.5", {}, true},
                                           {"libsfml-system.so.2.5", {}, true},
                                           {nullptr, {}}};

}  // namespace

const LibraryTraits kTraitsSFML = LibraryTraits{"sfml", "SFML", "libsfml-graphics.so.2.5", "sdl-sfml-side"}
                                      .ThroughOpenGl()
                                      .InPlainBenchmark()
                                      .Beneath(kBeneathSFML)
                                      .Coloured("#e07b00");
