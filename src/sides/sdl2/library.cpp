/*
 * Binds the SDL2 side's functions into the one record through which the benchmark reaches them; it
 * holds no logic of its own.
 */
#include "sides/sdl2/library.h"

#include "sides/sdl2/alpha_sprites.h"
#include "sides/sdl2/description.h"
#include "sides/sdl2/dynamic_text.h"
#include "sides/sdl2/libraries.h"
#include "sides/sdl2/rotating_sprites.h"
#include "sides/sdl2/snapshot.h"
#include "sides/sdl2/sprites.h"
#include "sides/sdl2/static_text.h"
#include "sides/sdl2/traits.h"

// Filled by position: plain, faded and rotating sprites, then static and dynamic text. Swapping
// two workloads would still compile, as their signatures match.
const Library kLibrarySDL2 = {&kTraitsSDL2,
    {SpritesSDL2, AlphaSpritesSDL2, RotatingSpritesSDL2, StaticTextSDL2, DynamicTextSDL2},
    DrawSnapshotsSDL2, LibrariesSDL2, DescribeSDL2, nullptr};
