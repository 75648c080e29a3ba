#include "sides/raylib/libraries.h"

#include <GLFW/glfw3.h>
#include <raylib.h>

namespace {

// raylib reports no version at run time: the file its soname links to
// carries the release it was built as, "libraylib.so.6.0.0" for 6.0.0.
std::string ReleaseOfFile(const std::string& file)
{
    const std::string::size_type suffix = file.rfind(".so.");
    if (suffix == std::string::npos)
        return "";
    const std::string release = file.substr(suffix + 4);
    return release.find('.') == std::string::npos ? "" : release;
}

std::string GlfwVersion()
{
    int major = 0, minor = 0, revision = 0;
    glfwGetVersion(&major, &minor, &revision);
    return VersionText(major, minor, revision);
}

}  // namespace

LoadedLibraries LibrariesRaylib()
{
    LoadedLibrary raylib = LibraryHolding("libraylib.so.600", reinterpret_cast<const void*>(&InitWindow), "");
    raylib.version = ReleaseOfFile(raylib.file);
    return {raylib, LibraryHolding("libglfw.so.3", reinterpret_cast<const void*>(&glfwGetVersion), GlfwVersion())};
}
