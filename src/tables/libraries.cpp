#include "tables/libraries.h"

#include "sides/allegro/traits.h"
#include "sides/sdl/traits.h"
#include "sides/sdl2/traits.h"
#include "sides/sfml/traits.h"

const std::array<const LibraryTraits*, kLibraryCount>& Libraries()
{
    static const std::array<const LibraryTraits*, kLibraryCount> libraries = {&kTraitsSDL, &kTraitsSFML, &kTraitsSDL2,
                                                                              &kTraitsAllegro};
    return libraries;
}

const LibraryTraits& TraitsOf(Side side)
{
    return *Libraries()[static_cast<size_t>(LibraryOf(side))];
}
