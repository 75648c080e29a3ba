// The SDL2 side of sdl-sfml-bench, in a process of its own: SDL 1.2 and SDL2
// export the same names and cannot share one. The benchmark starts its
// runner, sdl-sfml-sdl2, for each SDL2 trial, beside its own executable.

#include "sides/sdl2/library.h"
#include "sides/shared/served_library.h"

const Library& ServedLibrary()
{
    return kLibrarySDL2;
}
