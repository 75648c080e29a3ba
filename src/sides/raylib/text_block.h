#pragma once

// The raylib side's text block: the same font file, size, colour and lines,
// drawn with DrawTextEx from the glyphs LoadFontEx rasterised into one
// texture (stb_truetype, at kFontSize pixels of height: raylib's font size
// is a pixel height, where SDL_ttf's is the em).

#include "sides/raylib/frame.h"

// Teal, opaque.
constexpr Color kTextColourRaylib = {kTextRed, kTextGreen, kTextBlue, 255};

// The font of the program's file; where raylib cannot read the file it
// gives its own built-in font instead, which fails the test here rather
// than be drawn as if it were the file's.
bool LoadFontRaylib(Font& font);

// The shape of both raylib text tests: the window, the font, body(font) for
// the result, then both released in reverse.
template <typename Body>
int RunTextRaylib(Body body)
{
    return RunOpened(OpenRaylib, CloseRaylib, [&](const WindowRaylib&) {
        Font font;
        if (!LoadFontRaylib(font))
            return kFailedTest;
        const int result = body(font);
        UnloadFont(font);
        return result;
    });
}

// Draws the text at the start of line i, at the font's size and no spacing
// beyond each glyph's own advance.
void DrawTextLineRaylib(const Font& font, const char* text, int i);
