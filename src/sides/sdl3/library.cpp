/*
 * Binds the SDL3 side's functions into the one record through which the benchmark reaches them; it
 * holds no logic of its own.
 */
#include "sides/sdl3/library.h"

#include "sides/sdl3/alpha_sprites.h"
#include "sides/sdl3/description.h"
#include "sides/sdl3/dynamic_text.h"
#include "sides/sdl3/libraries.h"
#include "sides/sdl3/rotating_sprites.h"
#include "sides/sdl3/snapshot.h"
#include "sides/sdl3/sprites.h"
#include "sides/sdl3/static_text.h"
#include "sides/sdl3/traits.h"

// Filled by position, with the workloads in the same order as the SDL2 side's, so a given index
// means the same test on both.
const Library kLibrarySDL3 = {&kTraitsSDL3,
    {SpritesSDL3, AlphaSpritesSDL3, RotatingSpritesSDL3, StaticTextSDL3, DynamicTextSDL3},
    DrawSnapshotsSDL3, LibrariesSDL3, DescribeSDL3, nullptr};
