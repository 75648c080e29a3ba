#include "sides/allegro/dynamic_text.h"

int DynamicTextAllegro(const Trial& trial)
{
    return RunTextAllegro([&](ALLEGRO_FONT* font, const DisplayAllegro& display) {
        return RunTimedLoopAllegro(display, trial, [&](double start) {
            return DrawDynamicLinesAllegro(
                font, [start] { return ElapsedSecondsAfterTicks(TicksSinceAllegro(start)); });
        });
    });
}
