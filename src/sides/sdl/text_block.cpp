#include "sides/sdl/text_block.h"

void BlitTextLineSDL(SDL_Surface* line, SDL_Surface* screen, SDL_Rect& rect, int i)
{
    rect.y = static_cast<Sint16>(kTextLineSpacing * i);
    SDL_UpperBlit(line, nullptr, screen, &rect);
}
