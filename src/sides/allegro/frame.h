#pragma once

// The Allegro side's display and timed frame: Allegro 5 started for the
// trial, an 800 x 600 OpenGL display in a window without vertical sync,
// cleared to opaque black, flipped, and its events taken each frame.

#include "sides/shared/counted_work.h"

#include <allegro5/allegro.h>

#include <optional>

// The display and the queue its events arrive in; both null when Allegro
// could not give them.
struct DisplayAllegro {
    ALLEGRO_DISPLAY* display = nullptr;
    ALLEGRO_EVENT_QUEUE* events = nullptr;
};

// Allegro itself (without an exit hook: each trial shuts it down again, as
// the other sides shut down theirs), its image and font add-ons, and the
// display: 800 x 600, windowed, OpenGL, vertical sync forced off, titled
// "Allegro_App". New bitmaps are video bitmaps filtered both ways, as the
// SFML side's textures are. On failure everything is released again.
DisplayAllegro StartAllegro();
// Releases the queue and the display in reverse, the add-ons, and Allegro.
void StopAllegro(DisplayAllegro& display);

// The shape of every Allegro test: start, body(display) for the result, stop.
template <typename Body>
int RunInDisplayAllegro(Body body)
{
    DisplayAllegro display = StartAllegro();
    if (!display.display)
        return kFailedTest;
    const int result = body(display);
    StopAllegro(display);
    return result;
}

// Clears the back buffer to opaque black, then runs the workload's drawing,
// which returns false when a frame could not be drawn.
template <typename DrawWorkload>
bool DrawFrameAllegro(DrawWorkload&& drawWorkload)
{
    al_clear_to_color(al_map_rgb(0, 0, 0));
    return drawWorkload();
}

// The frame being built, read back; an empty picture when Allegro cannot
// read it.
Picture CaptureFrameAllegro(ALLEGRO_DISPLAY* display);

// Shows the frame, then takes the display's pending events and drops them,
// as an Allegro program's loop would.
void PresentAllegro(const DisplayAllegro& display);

// Whole milliseconds on Allegro's clock since start (al_get_time), as SDL's
// tick counter counts them.
unsigned long TicksSinceAllegro(double start);

// The time a frame is drawn as: whole milliseconds on Allegro's clock since
// the timer started, read when the workload asks, or a counted frame's
// fixed time.
struct FrameClockAllegro {
    double start = 0;
    std::optional<unsigned long> fixed;
    unsigned long ElapsedTicks() const { return fixed ? *fixed : TicksSinceAllegro(start); }
};

// The timed loop of every Allegro test: drawWorkload(clock) draws one
// frame's workload, given the frame's clock; a frame it cannot draw ends the
// test as failed. A stop request ends the loop after the frame under way.
template <typename DrawWorkload>
int RunTimedLoopAllegro(const DisplayAllegro& display, const Trial& trial, DrawWorkload&& drawWorkload)
{
    const unsigned long budget = BudgetTicks(trial.seconds);
    // The record starts first: were the thread held up between the two, the
    // frames recorded still span the whole budget.
    StartFrameTimes(trial.frameTimes);
    const double start = al_get_time();
    return RunFrames(
        trial, [&] { return TicksSinceAllegro(start) < budget; },
        [&](int frame) {
            FrameClockAllegro clock{start, std::nullopt};
            if (CountsWork(trial))
                clock.fixed = CountedFrameTicks(frame);
            if (!DrawFrameAllegro([&] { return drawWorkload(clock); }))
                return false;
            ShowFrame(trial, [&] { return CaptureFrameAllegro(display.display); }, [&] { PresentAllegro(display); });
            return true;
        });
}
