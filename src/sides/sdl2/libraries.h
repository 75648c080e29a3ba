#pragma once

#include "sides/shared/loaded_library.h"

// SDL2 and SDL2_ttf as this process loaded them.
LoadedLibraries LibrariesSDL2();
