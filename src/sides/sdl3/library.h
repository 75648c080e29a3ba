#pragma once

// The SDL3 side: the five workloads drawn through SDL3's renderer and
// SDL3_ttf's renderer text engine.

#include "sides/shared/library.h"

extern const Library kLibrarySDL3;
