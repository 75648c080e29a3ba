/*
 * Gathers the raylib side's traits, workloads, snapshots and descriptions into the one constant
 * through which the side is reached.
 */
#include "sides/raylib/library.h"

#include "sides/raylib/alpha_sprites.h"
#include "sides/raylib/description.h"
#include "sides/raylib/dynamic_text.h"
#include "sides/raylib/libraries.h"
#include "sides/raylib/rotating_sprites.h"
#include "sides/raylib/snapshot.h"
#include "sides/raylib/sprites.h"
#include "sides/raylib/static_text.h"
#include "sides/raylib/traits.h"

// The initialisers are matched by position, so they must keep the order in which Library declares
// its members.
const Library kLibraryRaylib = {&kTraitsRaylib,
    {SpritesRaylib, AlphaSpritesRaylib, RotatingSpritesRaylib, StaticTextRaylib, DynamicTextRaylib},
    DrawSnapshotsRaylib, LibrariesRaylib, DescribeRaylib, nullptr};
