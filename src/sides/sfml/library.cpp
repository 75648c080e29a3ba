/*
 * Gathers the SFML side's entry points into the one constant through which the side is used.
 */
#include "sides/sfml/library.h"

#include "sides/sfml/alpha_sprites.h"
#include "sides/sfml/description.h"
#include "sides/sfml/dynamic_text.h"
#include "sides/sfml/libraries.h"
#include "sides/sfml/rotating_sprites.h"
#include "sides/sfml/snapshot.h"
#include "sides/sfml/sprites.h"
#include "sides/sfml/static_text.h"
#include "sides/sfml/text_block.h"
#include "sides/sfml/traits.h"

// Entries are matched by position, so the five workloads and the functions after them must keep
// the order Library declares.
const Library kLibrarySFML = {&kTraitsSFML,
    {SpritesSFML, AlphaSpritesSFML, RotatingSpritesSFML, StaticTextSFML, DynamicTextSFML},
    DrawSnapshotsSFML, LibrariesSFML, DescribeSFML, ReleaseFontCache};
