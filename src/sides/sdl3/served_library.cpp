// The SDL3 side of sdl-sfml-bench, in a process of its own: SDL3 exports the
// names SDL 1.2 and SDL2 do. The benchmark starts its runner, sdl-sfml-sdl3,
// for each SDL3 trial, beside its own executable.

#include "sides/sdl3/library.h"
#include "sides/shared/served_library.h"

const Library& ServedLibrary()
{
    return kLibrarySDL3;
}
