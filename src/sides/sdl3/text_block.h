#pragma once

// The SDL3 side's text block: the same font, size, colour and lines, drawn
// through SDL3_ttf's renderer text engine, which keeps the glyphs it has
// rasterised in textures of its own and draws a text object from them.

#include "sides/sdl3/frame.h"

#include <SDL3_ttf/SDL_ttf.h>

// What both text tests draw with: the renderer, the font and the engine.
struct TextBlockSDL3 {
    SDL_Renderer* renderer;
    TTF_Font* font;
    TTF_TextEngine* engine;
};

// The shape of both SDL3 text tests: the renderer, SDL3_ttf, the font and
// the text engine, body(block) for the result, then all of it released in
// reverse.
template <typename Body>
int RunTextSDL3(Body body)
{
    return RunOpened(OpenSDL3, CloseSDL3, [&](const RendererSDL3& opened) {
        int result = kFailedTest;
        if (TTF_Init()) {
            if (TTF_Font* font = TTF_OpenFont(kFontFile, static_cast<float>(kFontSize))) {
                if (TTF_TextEngine* engine = TTF_CreateRendererTextEngine(opened.renderer)) {
                    result = body(TextBlockSDL3{opened.renderer, font, engine});
                    TTF_DestroyRendererTextEngine(engine);
                }
                TTF_CloseFont(font);
            }
            TTF_Quit();
        }
        return result;
    });
}

// A text object of the block's font and colour; null when SDL3_ttf cannot
// make it.
TTF_Text* MakeTextSDL3(const TextBlockSDL3& block, const char* string);

// Draws the text at the start of line i.
bool DrawTextLineSDL3(TTF_Text* text, int i);
