#pragma once

// The Allegro side's display and timed frame: Allegro 5 started for the
// trial, an 800 x 600 OpenGL display in a window without vertical sync,
// cleared to opaque black, flipped, and its events taken each frame.

#include "sides/shared/held.h"
#include "sides/shared/timed_loop.h"

#include <allegro5/allegro.h>

// The display and the queue its events arrive in; both null when Allegro
// could not give them.
struct DisplayAllegro {
    ALLEGRO_DISPLAY* display = nullptr;
    ALLEGRO_EVENT_QUEUE* events = nullptr;
    explicit operator bool() const { return display; }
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
    return RunOpened(StartAllegro, StopAllegro, body);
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

// Allegro's clock (al_get_time) in whole milliseconds, as SDL's tick
// counter counts them.
unsigned long TicksAllegro();

// The time a frame is drawn as: whole milliseconds on Allegro's clock since
// the timer started.
using FrameClockAllegro = TickClock<unsigned long, TicksAllegro>;

// The timed loop of every Allegro test (sides/shared/timed_loop.h).
template <typename DrawWorkload>
int RunTimedLoopAllegro(const DisplayAllegro& display, const Trial& trial, DrawWorkload&& drawWorkload)
{
    return RunTimedLoop<FrameClockAllegro>(
        trial, BudgetTicks(trial.seconds), [&](auto&& workload) { return DrawFrameAllegro(workload); },
        [&] { return CaptureFrameAllegro(display.display); }, [&] { PresentAllegro(display); }, drawWorkload);
}
