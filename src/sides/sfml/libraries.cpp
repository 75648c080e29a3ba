/*
 * Reports the three SFML modules by pairing each one's expected file name with the address of a
 * function that lives in that module, and passing both to LibraryHolding.
 */
#include "sides/sfml/libraries.h"

#include <SFML/Config.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Sleep.hpp>
#include <SFML/Window/VideoMode.hpp>

#include <string>

namespace {

// "libsfml-window.so.2.5": each module as programs built against these
// headers ask for it.
std::string ModuleFile(const char* module)
{
    // The patch number is left out, so headers of 2.5.0 and 2.5.1 both give a name ending in 2.5.
    return std::string("libsfml-") + module + ".so." + std::to_string(SFML_VERSION_MAJOR) + "." +
           std::to_string(SFML_VERSION_MINOR);
}

}  // namespace

LoadedLibraries LibrariesSFML()
{
    return {LibraryHolding(ModuleFile("graphics").c_str(), reinterpret_cast<const void*>(&sf::Texture::getMaximumSize), ""),
            LibraryHolding(ModuleFile("window").c_str(), reinterpret_cast<const void*>(&sf::VideoMode::getDesktopMode), ""),
            LibraryHolding(ModuleFile("system").c_str(), reinterpret_cast<const void*>(&sf::sleep), "")};
}
