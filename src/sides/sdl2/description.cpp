/*
 * Gathers the fields that describe SDL2 on this machine. The version is read before any window
 * exists; the renderer's fields need one, so a window is opened and closed again in between, and a
 * failure there only leaves those fields out.
 */
#include "sides/sdl2/description.h"

#include "sides/sdl2/frame.h"

#include <cstdlib>

LibraryDescription DescribeSDL2()
{
    SDL_version linked;
    SDL_GetVersion(&linked);
    LibraryDescription description;
    description.fields.emplace_back("sdl2_version", VersionText(linked.major, linked.minor, linked.patch));
    WindowSDL2 window = StartSDL2();
    SDL_RendererInfo info;
    if (window && SDL_GetRendererInfo(window.renderer, &info) == 0 && info.name && *info.name) {
        description.fields.emplace_back("sdl2_renderer", info.name);
        // As its trials open it: a display's vertical sync would pace them.
        description.fields.emplace_back("sdl2_vsync", info.flags & SDL_RENDERER_PRESENTVSYNC ? "1" : "0");
    }
    // A failed StartSDL2 has already cleaned up after itself, so only a window that opened is
    // stopped here.
    if (window)
        StopSDL2(window);
    if (const char* driver = std::getenv("SDL_RENDER_DRIVER"))
        description.fields.emplace_back("sdl2_render_driver", driver);
    return description;
}
