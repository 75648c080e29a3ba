#pragma once

// What the SDL side says of its libraries, for the environment record:
// "sdl_version" and "sdl_ttf_version" as linked, "sdl_gfx_version" as
// compiled in (SDL_gfx reports none at run time).

#include "sides/shared/library.h"

LibraryDescription DescribeSDL();
