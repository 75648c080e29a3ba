#pragma once

// What the SDL3 side says of its library, for the environment record:
// "sdl3_version" and "sdl3_ttf_version" as linked, "sdl3_renderer", the
// renderer SDL3 chooses here (it opens a window to ask; absent where none
// could be made), and "sdl3_render_driver" where SDL_RENDER_DRIVER is set.

#include "sides/shared/library.h"

LibraryDescription DescribeSDL3();
