#pragma once

// The SDL3 side's static text: one text object made before the timer, drawn
// 20 times per frame, one line under the other.

#include "sides/sdl3/text_block.h"

bool DrawStaticLinesSDL3(TTF_Text* line);

int StaticTextSDL3(const Trial& trial = Trial());
