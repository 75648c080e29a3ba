/*
 * Finds the three SFML libraries by taking the address of one function from each and looking up
 * which loaded file holds that address.
 */
#include "sides/sfml/libraries.h"

#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Sleep.hpp>
#include <SFML/Window/Keyboard.hpp>

LoadedLibraries LibrariesSFML()
{
    return {LibraryHolding("libsfml-graphics.so.2.5", reinterpret_cast<const void*>(&sf::Texture::getMaximumSize), ""),
            LibraryHolding("libsfml-window.so.2.5", reinterpret_cast<const void*>(&sf::Keyboard::isKeyPressed), ""),
            LibraryHolding("libsfml-system.so.2.5", reinterpret_cast<const void*>(&sf::sleep), "")};
}
