#pragma once

// The Allegro side's static text: the same 62-character line drawn 20
// times a frame. Its glyphs are rendered once, into the font's cache, and
// each draw lays the line out from there.

#include "sides/allegro/text_block.h"

bool DrawStaticLinesAllegro(ALLEGRO_FONT* font);

int StaticTextAllegro(const Trial& trial = Trial());
