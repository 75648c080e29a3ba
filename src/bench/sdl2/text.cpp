/*
 * Times SDL2 drawing a block of text lines, either from one texture made before the timed loop or
 * from a new texture per line and frame. Drawing stops at the first line that fails, and the false
 * goes back to the timed loop.
 */
#include "bench/sdl2/text.h"

SDL_Texture* RenderTextLineSDL2(SDL_Renderer* renderer, TTF_Font* font, const char* text)
{
    SDL_Surface* surface = TTF_RenderText_Blended(font, text, kTextColourSDL2);
    if (!surface)
        return nullptr;
    SDL_Texture* line = SDL_CreateTextureFromSurface(renderer, surface);
    // The texture has its own copy of the pixels, so the surface goes here whether or not the
    // texture was made.
    SDL_FreeSurface(surface);
    return line;
}

bool CopyTextLineSDL2(SDL_Renderer* renderer, SDL_Texture* line, int i)
{
    SDL_Rect rect = {0, kTextLineSpacing * i, 0, 0};
    // Fills in the texture's size; the zero width and height set above would leave nothing to
    // draw.
    SDL_QueryTexture(line, nullptr, nullptr, &rect.w, &rect.h);
    return SDL_RenderCopy(renderer, line, nullptr, &rect) == 0;
}

bool DrawStaticLinesSDL2(SDL_Renderer* renderer, SDL_Texture* line)
{
    for (int i = 0; i < kTextLineCount; ++i)
        if (!CopyTextLineSDL2(renderer, line, i))
            return false;
    return true;
}

int StaticTextSDL2(const TrialSDL2& trial)
{
    return RunTextSDL2([&](TTF_Font* font, SDL_Renderer* renderer) {
        SDL_Texture* line = RenderTextLineSDL2(renderer, font, kStaticLine);
        if (!line)
            return kFailedTest;
        const int count = RunTimedLoopSDL2(renderer, trial, [&](Uint32) { return DrawStaticLinesSDL2(renderer, line); });
        // Still inside RunTextSDL2's body, while the renderer the texture belongs to exists.
        SDL_DestroyTexture(line);
        return count;
    });
}

int DynamicTextSDL2(const TrialSDL2& trial)
{
    return RunTextSDL2([&](TTF_Font* font, SDL_Renderer* renderer) {
        return RunTimedLoopSDL2(renderer, trial, [&](Uint32 start) {
            return DrawDynamicLinesSDL2(renderer, font,
                                        [start] { return ElapsedSecondsAfterTicks(SDL_GetTicks() - start); });
        });
    });
}
