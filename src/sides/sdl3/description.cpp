/*
 * Gathers the fields that describe SDL3 on this machine. Library versions come first and need no
 * window; the renderer's name and vertical sync are asked of a window opened for the purpose. Each
 * field whose query fails is left out.
 */
#include "sides/sdl3/description.h"

#include "sides/sdl3/frame.h"
#include "sides/sdl3/libraries.h"

#include <cstdlib>
#include <string>

LibraryDescription DescribeSDL3()
{
    LibraryDescription description;
    // Any name other than libSDL3.so.0 is taken for SDL3_ttf, which holds while LibrariesSDL3
    // returns just those two.
    for (const LoadedLibrary& library : LibrariesSDL3())
        description.fields.emplace_back(library.name == "libSDL3.so.0" ? "sdl3_version" : "sdl3_ttf_version",
                                        library.version);
    RendererSDL3 opened = OpenSDL3();
    if (opened) {
        if (const char* name = SDL_GetRendererName(opened.renderer))
            description.fields.emplace_back("sdl3_renderer", name);
        // As its trials open it: a display's vertical sync would pace them.
        int vsync = 0;
        if (SDL_GetRenderVSync(opened.renderer, &vsync))
            description.fields.emplace_back("sdl3_vsync", std::to_string(vsync));
        CloseSDL3(opened);
    }
    // Read from the environment, so it is recorded even when no window opened.
    if (const char* driver = std::getenv("SDL_RENDER_DRIVER"))
        description.fields.emplace_back("sdl3_render_driver", driver);
    return description;
}
