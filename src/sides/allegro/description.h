#pragma once

// What the Allegro side says of its library, for the environment record:
// "allegro_version", as linked.

#include "sides/shared/library.h"

LibraryDescription DescribeAllegro();
