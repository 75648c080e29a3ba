#pragma once

// The Allegro side: the five workloads drawn through Allegro 5 with its image, font and TTF addons.

#include "sides/shared/library.h"

extern const Library kLibraryAllegro;
