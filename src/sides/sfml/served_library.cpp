// The SFML side of sdl-sfml-bench built against a later SFML than the one
// the benchmark links (SFML 2.6's, whose binary interface is not 2.5's), in
// a process of its own: the benchmark starts its runner, sdl-sfml-sfml26,
// for the trials of a build of that SFML, beside its own executable. The
// SFML the benchmark links is drawn in its own process, or in
// sdl-sfml-side, and never serves this file.

#include "sides/sfml/library.h"
#include "sides/shared/served_library.h"

const Library& ServedLibrary()
{
    return kLibrarySFML;
}
