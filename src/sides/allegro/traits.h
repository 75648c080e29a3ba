#pragma once

#include "sides/shared/library_traits.h"

// Allegro 5: it draws through OpenGL, as SFML does, in the benchmark's own
// process (it exports only its own al_ names).
extern const LibraryTraits kTraitsAllegro;
