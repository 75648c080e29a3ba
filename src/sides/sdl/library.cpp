/*
 * Gathers the SDL side's traits, five workloads, snapshots and descriptions into one constant,
 * whose initialisers must follow the member order of Library.
 */
#include "sides/sdl/library.h"

#include "sides/sdl/alpha_sprites.h"
#include "sides/sdl/description.h"
#include "sides/sdl/dynamic_text.h"
#include "sides/sdl/libraries.h"
#include "sides/sdl/rotating_sprites.h"
#include "sides/sdl/snapshot.h"
#include "sides/sdl/sprites.h"
#include "sides/sdl/static_text.h"
#include "sides/sdl/traits.h"

const Library kLibrarySDL = {&kTraitsSDL,
    {SpritesSDL, AlphaSpritesSDL, RotatingSpritesSDL, StaticTextSDL, DynamicTextSDL},
    DrawSnapshotsSDL, LibrariesSDL, DescribeSDL, nullptr};
