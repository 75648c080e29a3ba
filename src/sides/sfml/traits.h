#pragma once

#include "sides/shared/library_traits.h"

// SFML: its frames drawn through OpenGL.
extern const LibraryTraits kTraitsSFML;
