/*
 * Builds the raylib side's fields in two steps: the versions come from the libraries already
 * loaded and need no window, then the renderer and vertical sync are asked for while a window is
 * briefly open. A failed opening leaves just the version fields.
 */
#include "sides/raylib/description.h"

#include "sides/raylib/frame.h"
#include "sides/raylib/libraries.h"

#include <rlgl.h>

namespace {

// The API raylib's rlgl was built to draw through.
const char* RendererName(int api)
{
    switch (api) {
        case RL_OPENGL_SOFTWARE: return "software";
        case RL_OPENGL_11: return "opengl 1.1";
        case RL_OPENGL_21: return "opengl 2.1";
        case RL_OPENGL_33: return "opengl 3.3";
        case RL_OPENGL_43: return "opengl 4.3";
        case RL_OPENGL_ES_20: return "opengles 2.0";
        case RL_OPENGL_ES_30: return "opengles 3.0";
        default: return "unknown";
    }
}

}  // namespace

LibraryDescription DescribeRaylib()
{
    LibraryDescription description;
    // Whatever is not named libraylib.so.600 is recorded as GLFW, so a further entry in
    // LibrariesRaylib() would add a second "glfw_version".
    for (const LoadedLibrary& library : LibrariesRaylib())
        description.fields.emplace_back(library.name == "libraylib.so.600" ? "raylib_version" : "glfw_version",
                                        library.version);
    WindowRaylib opened = OpenRaylib();
    if (opened) {
        description.fields.emplace_back("raylib_renderer", RendererName(rlGetVersion()));
        // As its trials open it: a display's vertical sync would pace them.
        description.fields.emplace_back("raylib_vsync", IsWindowState(FLAG_VSYNC_HINT) ? "1" : "0");
        CloseRaylib(opened);
    }
    return description;
}
