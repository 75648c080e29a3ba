#pragma once

#include "sides/shared/loaded_library.h"

// raylib and the GLFW beneath it, as this process loaded them.
LoadedLibraries LibrariesRaylib();
