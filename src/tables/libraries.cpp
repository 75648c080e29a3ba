/*
 * Holds the one table of libraries and tells which of them this program can draw, from a row's
 * in-process entry or the runner list fixed at build time.
 */
#include "tables/libraries.h"

#include "sides/allegro/library.h"
#include "sides/allegro/traits.h"
#include "sides/raylib/traits.h"
#include "sides/sdl/library.h"
#include "sides/sdl/traits.h"
#include "sides/sdl2/traits.h"
#include "sides/sdl3/traits.h"
#include "sides/sfml/library.h"
#include "sides/sfml/traits.h"

#include <string>

const std::vector<RegisteredLibrary>& Libraries()
{
    static const std::vector<RegisteredLibrary> libraries = {
        {&kTraitsSDL, &kLibrarySDL},
        {&kTraitsSFML, &kLibrarySFML},
        {&kTraitsSDL2, nullptr},
        {&kTraitsAllegro, &kLibraryAllegro},
        {&kTraitsSDL3, nullptr},
        {&kTraitsRaylib, nullptr},
    };
    return libraries;
}

bool IsBuilt(const RegisteredLibrary& library)
{
    return library.inProcess || IsRunnerBuilt(library.traits->runner);
}

bool IsRunnerBuilt(const char* runner)
{
    // The runners the build made, "sdl-sfml-sdl2,sdl-sfml-sdl3".
    const std::string built = std::string(",") + BENCH_BUILT_RUNNERS + ",";
    // Commas on both sides make only a whole name match: "sdl-sfml-sdl" is not found in
    // ",sdl-sfml-sdl2,sdl-sfml-sdl3,", though two names there begin with it.
    return built.find(std::string(",") + runner + ",") != std::string::npos;
}
