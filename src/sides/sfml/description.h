#pragma once

// What the SFML side says of its library and of the OpenGL it draws with,
// for the environment record: "sfml_version" as compiled in, and the
// OpenGL vendor, renderer and version through a context SFML makes for the
// purpose (absent without a display).

#include "sides/shared/library.h"

LibraryDescription DescribeSFML();
