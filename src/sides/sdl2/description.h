#pragma once

// What the SDL2 side says of its library, for the environment record:
// "sdl2_version" as linked, "sdl2_renderer", the renderer SDL2 chooses here
// (it opens a window to ask; absent where none could be made), and
// "sdl2_render_driver" where SDL_RENDER_DRIVER is set.

#include "sides/shared/library.h"

LibraryDescription DescribeSDL2();
