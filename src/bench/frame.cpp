#include "bench/frame.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>

Uint32 BudgetMilliseconds(const Trial& trial)
{
    return static_cast<Uint32>(BudgetTicks(trial.seconds));
}

float BudgetSeconds(const Trial& trial)
{
    return static_cast<float>(trial.seconds);
}

SDL_Surface* StartSDL()
{
    // Without an X display SDL 1.2 falls back to its text-mode drivers, which
    // draw into the terminal over the report or end the process when there
    // is no terminal. The benchmark draws in a window or not at all.
    // A driver the user chose is theirs to choose.
    setenv("SDL_VIDEODRIVER", "x11", 0);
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
    // SFML 2.5 places a new window by the screen's width on both axes.
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    window.setPosition(sf::Vector2i((static_cast<int>(desktop.width) - kWindowWidth) / 2,
                                    (static_cast<int>(desktop.height) - kWindowHeight) / 2));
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
