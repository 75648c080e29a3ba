#pragma once

// The Allegro side's text block: the same font at the same size (pixels to
// the em, as SDL_ttf's points at 72 dpi and SFML's character size), in
// teal, each line drawn with al_draw_text from its top-left corner, 30
// pixels apart. Allegro's TrueType add-on keeps each glyph it has rendered
// in a cache of its own, so a line drawn again is laid out from the cache.

#include "sides/allegro/frame.h"

#include <allegro5/allegro_font.h>

// The block's font, anti-aliased; null when it cannot be loaded.
ALLEGRO_FONT* LoadFontAllegro();

// Draws the text at the start of line i.
void DrawTextLineAllegro(ALLEGRO_FONT* font, const char* text, int i);

// The shape of both Allegro text tests: the display and the font,
// body(font, display) for the result, then both released in reverse.
template <typename Body>
int RunTextAllegro(Body body)
{
    return RunInDisplayAllegro([&](const DisplayAllegro& display) {
        ALLEGRO_FONT* font = LoadFontAllegro();
        if (!font)
            return kFailedTest;
        const int result = body(font, display);
        al_destroy_font(font);
        return result;
    });
}

