#pragma once

#include "sides/shared/loaded_library.h"

// SDL3 and SDL3_ttf as this process loaded them.
LoadedLibraries LibrariesSDL3();
