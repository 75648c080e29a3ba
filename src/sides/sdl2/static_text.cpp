/*
 * Renders the line into a texture once before the timer, then only copies it during the loop. The
 * texture is destroyed after the loop, whether or not that succeeded, and before RunTextSDL2
 * releases the renderer.
 */
#include "sides/sdl2/static_text.h"

bool DrawStaticLinesSDL2(SDL_Renderer* renderer, SDL_Texture* line)
{
    for (int i = 0; i < kTextLineCount; ++i)
        if (!CopyTextLineSDL2(renderer, line, i))
            return false;
    return true;
}

int StaticTextSDL2(const Trial& trial)
{
    return RunTextSDL2([&](TTF_Font* font, SDL_Renderer* renderer) {
        SDL_Texture* line = RenderTextLineSDL2(renderer, font, kStaticLine);
        if (!line)
            return kFailedTest;
        const int count = RunTimedLoopSDL2(renderer, trial, [&](const FrameClockSDL2&) { return DrawStaticLinesSDL2(renderer, line); });
        SDL_DestroyTexture(line);
        return count;
    });
}
