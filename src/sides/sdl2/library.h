#pragma once

// The SDL2 side: the five workloads drawn through SDL2's renderer and SDL2_ttf.

#include "sides/shared/library.h"

extern const Library kLibrarySDL2;
