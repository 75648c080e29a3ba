#pragma once

#include "sides/shared/loaded_library.h"

// SFML's graphics, window and system modules as this process loaded them.
// SFML 2.5 reports no version at run time.
LoadedLibraries LibrariesSFML();
