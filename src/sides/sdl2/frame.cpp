/*
 * Opens and closes SDL2's window, and shows or reads back the frame drawn in it. The driver
 * variable has to be set before SDL_Init, and a frame has to be captured before it is presented.
 */
#include "sides/sdl2/frame.h"

#include <cstdlib>
#include <cstring>

WindowSDL2 StartSDL2()
{
    // As the SDL 1.2 side: a window on the X display or nothing, unless the
    // user chose a driver.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    WindowSDL2 started;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return started;
    started.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWindowWidth,
                                      kWindowHeight, SDL_WINDOW_SHOWN);
    if (started.window) {
        // SDL2 reads this hint while creating the renderer, so it must be set first.
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        started.renderer = SDL_CreateRenderer(started.window, -1, 0);
    }
    // Also reached when the window itself could not be made. The caller then gets both pointers
    // null and must not stop SDL again.
    if (!started.renderer)
        StopSDL2(started);
    return started;
}

void StopSDL2(WindowSDL2& window)
{
    Release(window.renderer, SDL_DestroyRenderer);
    Release(window.window, SDL_DestroyWindow);
    SDL_Quit();
}

void PresentSDL2(SDL_Renderer* renderer)
{
    SDL_RenderPresent(renderer);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

// The last argument is the length of a row in bytes: 800 pixels of 3 bytes give 2400, with no
// padding between rows.
Picture CaptureFrameSDL2(SDL_Renderer* renderer)
{
    Picture picture(kWindowWidth, kWindowHeight);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, picture.rgb.data(), kWindowWidth * 3) != 0)
        return Picture();
    return picture;
}
