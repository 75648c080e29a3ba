#pragma once

// The SFML side: the five workloads drawn through SFML's graphics module.

#include "sides/shared/library.h"

extern const Library kLibrarySFML;
