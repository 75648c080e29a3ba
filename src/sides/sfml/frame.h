#pragma once

// The SFML side's window and timed frame: an 800 x 600 x 32 window titled
// "SFML_App", cleared to opaque black, displayed, and its events taken each
// frame.

#include "sides/shared/timed_loop.h"

#include <SFML/Graphics.hpp>

#include <optional>

// The budget as SFML's clock counts it: seconds as a float, 5.0f by default.
float BudgetSeconds(const Trial& trial);

// Opens the test window: 800 x 600 x 32, "SFML_App", default style, no
// antialiasing, no vertical sync and no frame-rate limit.
void CreateWindowSFML(sf::RenderWindow& window);

// SFML 2.5 aborts the whole process when it cannot open the X display, and
// it opens it as soon as any window, texture or font object is made.
bool CanReachDisplay();

// An image's colours as a picture, its opacity left out.
Picture PictureOf(const sf::Image& image);

// The frame being built in the window, read back before it is displayed.
Picture CaptureFrameSFML(sf::RenderWindow& window);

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

// The time a frame is drawn as: seconds on SFML's clock, started with the
// timer, read when the workload asks, or, for counted frame k, k/60 s.
class FrameClockSFML {
public:
    bool Within(float budget) const { return clock_.getElapsedTime().asSeconds() < budget; }
    FrameClockSFML ForFrame(std::optional<int> counted) const
    {
        FrameClockSFML frame = *this;
        if (counted)
            frame.fixed_ = CountedFrameSeconds(*counted);
        return frame;
    }
    float ElapsedSeconds() const { return fixed_ ? *fixed_ : clock_.getElapsedTime().asSeconds(); }

private:
    sf::Clock clock_;
    std::optional<float> fixed_;
};

// The timed loop of every SFML test (sides/shared/timed_loop.h).
template <typename DrawWorkload>
int RunTimedLoopSFML(sf::RenderWindow& window, const Trial& trial, DrawWorkload&& drawWorkload)
{
    return RunTimedLoop<FrameClockSFML>(
        trial, BudgetSeconds(trial), [&](auto&& workload) { DrawFrameSFML(window, workload); },
        [&] { return CaptureFrameSFML(window); }, [&] { PresentSFML(window); }, drawWorkload);
}
