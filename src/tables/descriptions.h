#pragma once

// What a side says of its library for the environment record, beyond SDL
// 1.2's and SFML's versions, which every record holds: the record's field
// names and values, in order.

#include "tables/sides.h"

#include <string>
#include <utility>
#include <vector>

using SideFields = std::vector<std::pair<std::string, std::string>>;

// None for SDL 1.2 and SFML; for SDL2, from its runner (which opens a
// window): "sdl2_version", "sdl2_renderer" where it made one, and
// "sdl2_render_driver" where SDL_RENDER_DRIVER is set; for Allegro,
// "allegro_version".
SideFields DescribeSideLibrary(Side side);
