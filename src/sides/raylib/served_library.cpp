// The raylib side of sdl-sfml-bench, in a process of its own: raylib keeps
// one window, one batch and one clock per process. The benchmark starts its
// runner, sdl-sfml-raylib, for each raylib trial, beside its own executable.

#include "sides/raylib/library.h"
#include "sides/shared/served_library.h"

const Library& ServedLibrary()
{
    return kLibraryRaylib;
}
