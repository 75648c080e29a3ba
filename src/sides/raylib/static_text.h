#pragma once

// The raylib side's static text: the one line drawn 20 times per frame, one
// under the other. raylib keeps no text object: DrawTextEx lays the string
// out on every call, from the glyphs the font rasterised once.

#include "sides/raylib/text_block.h"

void DrawStaticLinesRaylib(const Font& font);

int StaticTextRaylib(const Trial& trial = Trial());
