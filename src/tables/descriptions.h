#pragma once

// What a side says of its library for the environment record, beyond SDL
// 1.2's and SFML's versions, which every record holds: the record's field
// names and values, in order, and the files its libraries were loaded from.

#include "sides/shared/loaded_library.h"
#include "tables/sides.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

using SideFields = std::vector<std::pair<std::string, std::string>>;

// None for SDL 1.2, SFML and every build given by folder (its libraries
// say what it is); for SDL2, from its runner (which opens a window):
// "sdl2_version", "sdl2_renderer" where it made one, and
// "sdl2_render_driver" where SDL_RENDER_DRIVER is set; for Allegro,
// "allegro_version".
SideFields DescribeSideLibrary(Side side);

// The libraries the side draws through, as the process that draws it
// loaded them: this one, or the side's runner. Nullopt, with a one-line
// reason in error, where the runner cannot load them.
std::optional<LoadedLibraries> LibrariesOfSide(Side side, std::string& error);
