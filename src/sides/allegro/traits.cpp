#include "sides/allegro/traits.h"

namespace {

// The addons the side draws with, each built from Allegro's own sources
// for that version of it alone.
constexpr LibraryBeside kBesideAllegro[] = {{"liballegro_image.so.5.2", true},
                                            {"liballegro_font.so.5.2", true},
                                            {"liballegro_ttf.so.5.2", true},
                                            {nullptr, false}};

}  // namespace

const LibraryTraits kTraitsAllegro = LibraryTraits{"allegro", "Allegro", "liballegro.so.5.2", "sdl-sfml-side"}
                                          .ThroughOpenGl()
                                          .Beside(kBesideAllegro)
                                          .DrawnThrough("Allegro 5")
                                          .Coloured("#8e44ad");
