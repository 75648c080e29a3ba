/*
 * Collects version strings for SDL, SDL_ttf and SDL_gfx, each as three numbers joined by dots,
 * such as 1.2.15.
 */
#include "sides/sdl/description.h"

#include <SDL.h>
#include <SDL_gfxPrimitives.h>
#include <SDL_ttf.h>

namespace {

std::string VersionText(const SDL_version* version)
{
    return std::to_string(version->major) + "." + std::to_string(version->minor) + "." +
           std::to_string(version->patch);
}

}  // namespace

DescriptionSDL DescribeSDL()
{
    DescriptionSDL description;
    description.sdlVersion = VersionText(SDL_Linked_Version());
    description.sdlTtfVersion = VersionText(TTF_Linked_Version());
    // These macros come from the SDL_gfx header, so they tell the version built against, which may
    // differ from the library loaded.
    description.sdlGfxVersion = std::to_string(SDL_GFXPRIMITIVES_MAJOR) + "." +
                                std::to_string(SDL_GFXPRIMITIVES_MINOR) + "." +
                                std::to_string(SDL_GFXPRIMITIVES_MICRO);
    return description;
}
