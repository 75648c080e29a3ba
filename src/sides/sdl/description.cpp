/*
 * Reports three versions without opening a window or initialising SDL: two are asked of the linked
 * libraries, while SDL_gfx's comes from its header's macros, fixed when this code was built.
 */
#include "sides/sdl/description.h"

#include <SDL.h>
#include <SDL_gfxPrimitives.h>
#include <SDL_ttf.h>

namespace {

std::string LinkedVersion(const SDL_version* version)
{
    return VersionText(version->major, version->minor, version->patch);
}

}  // namespace

LibraryDescription DescribeSDL()
{
    LibraryDescription description;
    description.fields = {
        {"sdl_version", LinkedVersion(SDL_Linked_Version())},
        {"sdl_ttf_version", LinkedVersion(TTF_Linked_Version())},
        {"sdl_gfx_version", VersionText(SDL_GFXPRIMITIVES_MAJOR, SDL_GFXPRIMITIVES_MINOR, SDL_GFXPRIMITIVES_MICRO)},
    };
    return description;
}
