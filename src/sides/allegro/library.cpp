/*
 * Gathers the Allegro side's entry points into one constant table through which it can be run.
 */
#include "sides/allegro/library.h"

#include "sides/allegro/alpha_sprites.h"
#include "sides/allegro/description.h"
#include "sides/allegro/dynamic_text.h"
#include "sides/allegro/libraries.h"
#include "sides/allegro/rotating_sprites.h"
#include "sides/allegro/snapshot.h"
#include "sides/allegro/sprites.h"
#include "sides/allegro/static_text.h"
#include "sides/allegro/traits.h"

// The entries are matched by position, so their order must follow the fields of Library.
const Library kLibraryAllegro = {&kTraitsAllegro,
    {SpritesAllegro, AlphaSpritesAllegro, RotatingSpritesAllegro, StaticTextAllegro, DynamicTextAllegro},
    DrawSnapshotsAllegro, LibrariesAllegro, DescribeAllegro, nullptr};
