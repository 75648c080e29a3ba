/*
 * Turns text into a texture by way of a temporary surface, and copies it at its natural size.
 */
#include "sides/sdl2/text_block.h"

SDL_Texture* RenderTextLineSDL2(SDL_Renderer* renderer, TTF_Font* font, const char* text)
{
    SDL_Surface* surface = TTF_RenderText_Blended(font, text, kTextColourSDL2);
    if (!surface)
        return nullptr;
    SDL_Texture* line = SDL_CreateTextureFromSurface(renderer, surface);
    // Freed even when no texture could be made; the caller then gets null.
    SDL_FreeSurface(surface);
    return line;
}

bool CopyTextLineSDL2(SDL_Renderer* renderer, SDL_Texture* line, int i)
{
    SDL_Rect rect = {0, kTextLineSpacing * i, 0, 0};
    SDL_QueryTexture(line, nullptr, nullptr, &rect.w, &rect.h);
    return SDL_RenderCopy(renderer, line, nullptr, &rect) == 0;
}
