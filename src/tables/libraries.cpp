#include "tables/libraries.h"

#include "sides/allegro/library.h"
#include "sides/allegro/traits.h"
#include "sides/sdl/library.h"
#include "sides/sdl/traits.h"
#include "sides/sdl2/traits.h"
#include "sides/sfml/library.h"
#include "sides/sfml/traits.h"

const std::vector<RegisteredLibrary>& Libraries()
{
    static const std::vector<RegisteredLibrary> libraries = {
        {&kTraitsSDL, &kLibrarySDL},
        {&kTraitsSFML, &kLibrarySFML},
        {&kTraitsSDL2, nullptr},
        {&kTraitsAllegro, &kLibraryAllegro},
    };
    return libraries;
}

const LibraryTraits& TraitsOf(const Side& side)
{
    return *Libraries().at(static_cast<size_t>(side.library)).traits;
}

const Library* InProcessLibraryOf(const Side& side)
{
    return Libraries().at(static_cast<size_t>(side.library)).inProcess;
}
