#pragma once

// What every benchmark test shares: the contract of a test function, the
// window, the time budget and the timed frame loop of each library.

#include "bench/frame_times.h"
#include "bench/scene.h"
#include "bench/stop.h"

#include <SDL.h>
#include <SFML/Graphics.hpp>

#include <functional>
#include <type_traits>

// Sees each frame of a timed loop after its workload is drawn and before it
// is presented: for tests, to read back what the test functions display.
struct FrameObserver {
    std::function<void(SDL_Surface* screen)> frameDrawnSDL;
    std::function<void(sf::RenderWindow& window)> frameDrawnSFML;
};

// What a test is given: how long it draws, how many sprites a sprite test
// scatters, where it records when each frame was shown and who sees each
// frame (nobody when null). The defaults are the benchmark's.
struct Trial {
    double seconds = 5.0;
    int sprites = kSpriteCount;
    FrameTimes* frameTimes = nullptr;
    const FrameObserver* observer = nullptr;
};

// A benchmark test: returns the number of frames it displayed within the
// budget, or kFailedTest when it could not be set up. Each of the ten takes
// a default Trial, so it can be called with no arguments.
using TestFunction = int (*)(const Trial&);

// The budget as each side's clock counts it: whole SDL ticks (5000 by
// default), and SFML seconds as a float (5.0f by default).
Uint32 BudgetMilliseconds(const Trial& trial);
float BudgetSeconds(const Trial& trial);

// ---- SDL side ----

// SDL_Init(SDL_INIT_VIDEO) and the 800 x 600 x 32 double-buffered video mode,
// in a window on the X display. Returns the screen, or null with SDL shut
// down again.
SDL_Surface* StartSDL();

// Clears the screen to black, then runs the workload's drawing. Returns what
// the drawing returns.
template <typename DrawWorkload>
auto DrawFrameSDL(SDL_Surface* screen, DrawWorkload&& drawWorkload)
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    return drawWorkload();
}

// The timed loop of every SDL test. drawWorkload(start) draws one frame's
// workload, given the tick count at which the timer started; a workload that
// returns bool ends the test as failed by returning false. A stop request
// ends the loop after the frame under way.
template <typename DrawWorkload>
int RunTimedLoopSDL(SDL_Surface* screen, const Trial& trial, DrawWorkload&& drawWorkload)
{
    const Uint32 budget = BudgetMilliseconds(trial);
    const Uint32 start = SDL_GetTicks();
    StartFrameTimes(trial.frameTimes);
    int count = 0;
    while (!StopRequested() && SDL_GetTicks() < start + budget) {
        auto draw = [&] { return drawWorkload(start); };
        if constexpr (std::is_same_v<decltype(draw()), bool>) {
            if (!DrawFrameSDL(screen, draw))
                return kFailedTest;
        } else {
            DrawFrameSDL(screen, draw);
        }
        if (trial.observer && trial.observer->frameDrawnSDL)
            trial.observer->frameDrawnSDL(screen);
        SDL_Flip(screen);
        RecordFrameShown(trial.frameTimes);
        ++count;
    }
    return count;
}

// ---- SFML side ----

// Opens the test window: 800 x 600 x 32, "SFML_App", default style, no
// antialiasing, no vertical sync and no frame-rate limit.
void CreateWindowSFML(sf::RenderWindow& window);

// SFML 2.5 aborts the whole process when it cannot open the X display, and
// it opens it as soon as any window, texture or font object is made.
bool CanReachDisplay();

// The shape of every SFML test: open the window, then run body(window) for
// the result. Without a display nothing is made and the test fails.
template <typename Body>
int RunInWindowSFML(Body body)
{
    if (!CanReachDisplay())
        return kFailedTest;
    sf::RenderWindow window;
    CreateWindowSFML(window);
    return body(window);
}

// Clears the window to opaque black, then runs the workload's drawing.
template <typename DrawWorkload>
void DrawFrameSFML(sf::RenderWindow& window, DrawWorkload&& drawWorkload)
{
    window.clear(sf::Color::Black);
    drawWorkload();
}

// Shows the frame, then takes the window's pending events and drops them.
void PresentSFML(sf::RenderWindow& window);

// The timed loop of every SFML test. drawWorkload(clock) draws one frame's
// workload, given the clock that started with the timer. A stop request ends
// the loop after the frame under way.
template <typename DrawWorkload>
int RunTimedLoopSFML(sf::RenderWindow& window, const Trial& trial, DrawWorkload&& drawWorkload)
{
    const float budget = BudgetSeconds(trial);
    const sf::Clock clock;
    StartFrameTimes(trial.frameTimes);
    int count = 0;
    while (!StopRequested() && clock.getElapsedTime().asSeconds() < budget) {
        DrawFrameSFML(window, [&] { drawWorkload(clock); });
        if (trial.observer && trial.observer->frameDrawnSFML)
            trial.observer->frameDrawnSFML(window);
        PresentSFML(window);
        RecordFrameShown(trial.frameTimes);
        ++count;
    }
    return count;
}
