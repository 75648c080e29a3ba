#include "sides/sfml/description.h"

#include "sides/sfml/frame.h"

#include <SFML/Config.hpp>
#include <SFML/OpenGL.hpp>
#include <SFML/Window/Context.hpp>

namespace {

std::optional<std::string> GlString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    if (!text)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text));
}

}  // namespace

LibraryDescription DescribeSFML()
{
    LibraryDescription description;
    description.fields = {{"sfml_version", VersionText(SFML_VERSION_MAJOR, SFML_VERSION_MINOR, SFML_VERSION_PATCH)}};
    // SFML 2.5 aborts the process when it cannot reach the display, so it is
    // asked for a context only once the display has answered.
    if (!CanReachDisplay())
        return description;
    // A context of SFML's own, current on this thread while it lives.
    sf::Context context;
    description.glVendor = GlString(GL_VENDOR);
    description.glRenderer = GlString(GL_RENDERER);
    description.glVersion = GlString(GL_VERSION);
    return description;
}
