#pragma once

#include "sides/shared/loaded_library.h"

// Allegro and the addons the side uses, as this process loaded them.
LoadedLibraries LibrariesAllegro();
