#include "sides/sdl/frame.h"

#include <cstdlib>

Uint32 BudgetMilliseconds(const Trial& trial)
{
    return static_cast<Uint32>(BudgetTicks(trial.seconds));
}

SDL_Surface* StartSDL()
{
    // Without an X display SDL 1.2 falls back to its text-mode drivers, which
    // draw into the terminal over the report or end the process when there
    // is no terminal. The benchmark draws in a window or not at all.
    // A driver the user chose is theirs to choose.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return nullptr;
    SDL_Surface* screen = SDL_SetVideoMode(kWindowWidth, kWindowHeight, kColourDepth, SDL_DOUBLEBUF);
    if (!screen)
        SDL_Quit();
    return screen;
}

Picture CaptureFrameSDL(SDL_Surface* screen)
{
    Picture picture(screen->w, screen->h);
    SDL_LockSurface(screen);
    const int bpp = screen->format->BytesPerPixel;
    for (int y = 0; y < screen->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
        for (int x = 0; x < screen->w; ++x) {
            const Uint8* p = row + x * bpp;
            Uint32 value = 0;
            switch (bpp) {
            case 4: value = *reinterpret_cast<const Uint32*>(p); break;
            case 3: value = p[0] | (p[1] << 8) | (p[2] << 16); break;
            case 2: value = *reinterpret_cast<const Uint16*>(p); break;
            default: value = *p; break;
            }
            Uint8* out = picture.At(x, y);
            SDL_GetRGB(value, screen->format, &out[0], &out[1], &out[2]);
        }
    }
    SDL_UnlockSurface(screen);
    return picture;
}
