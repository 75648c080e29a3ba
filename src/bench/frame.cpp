#include "bench/frame.h"

#include <X11/Xlib.h>

#include <cstdlib>

SDL_Surface* StartSDL()
{
    // Without an X display SDL 1.2 falls back to its text-mode drivers, which
    // draw into the terminal over the report or end the process when there
    // is no terminal. The benchmark draws in a window or not at all.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return nullptr;
    SDL_Surface* screen = SDL_SetVideoMode(kWindowWidth, kWindowHeight, kColourDepth, SDL_DOUBLEBUF);
    if (!screen)
        SDL_Quit();
    return screen;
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
    window.setVerticalSyncEnabled(false);
    window.setFramerateLimit(0);
    // SFML 2.5 never saves and restores the OpenGL state around its own draws,
    // so there is nothing to tell it about foreign OpenGL calls.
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
