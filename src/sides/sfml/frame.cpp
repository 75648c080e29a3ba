#include "sides/sfml/frame.h"

#include <X11/Xlib.h>

#include <cstring>

float BudgetSeconds(const Trial& trial)
{
    return static_cast<float>(trial.seconds);
}

bool CanReachDisplay()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

void CreateWindowSFML(sf::RenderWindow& window)
{
    window.create(sf::VideoMode(kWindowWidth, kWindowHeight, kColourDepth), "SFML_App",
                  sf::Style::Default, sf::ContextSettings(0, 0, 0));
    // SFML 2.5 places a new window by the screen's width on both axes.
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    window.setPosition(sf::Vector2i((static_cast<int>(desktop.width) - kWindowWidth) / 2,
                                    (static_cast<int>(desktop.height) - kWindowHeight) / 2));
    window.setVerticalSyncEnabled(false);
    window.setFramerateLimit(0);
    // SFML 2.5 never saves and restores the OpenGL state around its own draws,
    // so there is nothing to tell it about foreign OpenGL calls.
}

Picture PictureOf(const sf::Image& image)
{
    Picture picture(static_cast<int>(image.getSize().x), static_cast<int>(image.getSize().y));
    const sf::Uint8* rgba = image.getPixelsPtr();
    for (size_t i = 0; i < picture.rgb.size() / 3; ++i)
        std::memcpy(&picture.rgb[i * 3], &rgba[i * 4], 3);
    return picture;
}

Picture CaptureFrameSFML(sf::RenderWindow& window)
{
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    return PictureOf(texture.copyToImage());
}

void PresentSFML(sf::RenderWindow& window)
{
    window.display();
    // SFML 2.5 only processes the window's system messages when events are
    // polled; nobody reads them here.
    sf::Event event;
    while (window.pollEvent(event)) {
    }
}
