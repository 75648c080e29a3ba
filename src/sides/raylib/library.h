#pragma once

// The raylib side: the five workloads drawn through raylib's own calls.

#include "sides/shared/library.h"

extern const Library kLibraryRaylib;
