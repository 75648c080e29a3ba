#include "sides/sfml/traits.h"

namespace {

// The graphics module is linked with the window module, and that with the
// system module: one version of all three, which SFML's build makes
// together. They report no version at run time.
constexpr LibraryBeneath kBeneathSFML[] = {{"libsfml-window.so.2.5", {}, true},
                                           {"libsfml-system.so.2.5", {}, true},
                                           {nullptr, {}}};
constexpr LibraryBeneath kBeneathSFML26[] = {{"libsfml-window.so.2.6", {}, true},
                                             {"libsfml-system.so.2.6", {}, true},
                                             {nullptr, {}}};

// SFML 2.6 keeps 2.5's calls but not its binary interface (sf::Window's
// event calls moved to sf::WindowBase): its builds are drawn by a runner
// built against one of them.
constexpr LibraryTraits kTraitsSFML26 =
    LibraryTraits{"sfml", "SFML", "libsfml-graphics.so.2.6", "sdl-sfml-sfml26"}.ThroughOpenGl().Beneath(kBeneathSFML26);

}  // namespace

const LibraryTraits kTraitsSFML = LibraryTraits{"sfml", "SFML", "libsfml-graphics.so.2.5", "sdl-sfml-side"}
                                      .ThroughOpenGl()
                                      .InPlainBenchmark()
                                      .Beneath(kBeneathSFML)
                                      .LaterInterface(&kTraitsSFML26)
                                      .Coloured("#e07b00");
