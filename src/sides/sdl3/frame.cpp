/*
 * Opens and closes SDL3's window and renderer, and shows or reads back the frame drawn there.
 * OpenSDL3 gives both or neither, and a frame has to be captured before it is presented.
 */
#include "sides/sdl3/frame.h"

#include <cstdlib>
#include <cstring>

RendererSDL3 OpenSDL3()
{
    // As the other SDL sides: a window on the X display or nothing, unless
    // the user chose a driver.
    setenv("SDL_VIDEO_DRIVER", "x11", 0);
    RendererSDL3 opened;
    if (!SDL_Init(SDL_INIT_VIDEO))
        return opened;
    opened.window = SDL_CreateWindow("", kWindowWidth, kWindowHeight, 0);
    // The renderer SDL3 chooses, or the one SDL_RENDER_DRIVER names.
    opened.renderer = opened.window ? SDL_CreateRenderer(opened.window, nullptr) : nullptr;
    // A renderer that refuses to turn vertical sync off counts as a failure, since its frames
    // could be paced by the display.
    if (!opened.renderer || !SDL_SetRenderVSync(opened.renderer, 0))
        CloseSDL3(opened);
    return opened;
}

void CloseSDL3(RendererSDL3& opened)
{
    Release(opened.renderer, SDL_DestroyRenderer);
    Release(opened.window, SDL_DestroyWindow);
    SDL_Quit();
}

void PresentSDL3(SDL_Renderer* renderer)
{
    SDL_RenderPresent(renderer);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

Picture CaptureFrameSDL3(SDL_Renderer* renderer)
{
    // SDL3 returns a new surface in a format of its own choosing, hence the conversion to three
    // bytes a pixel. Both surfaces belong to this function.
    SDL_Surface* read = SDL_RenderReadPixels(renderer, nullptr);
    SDL_Surface* rgb = read ? SDL_ConvertSurface(read, SDL_PIXELFORMAT_RGB24) : nullptr;
    Picture picture;
    // A frame of another size would not fit the picture, so it is given up and the picture stays
    // empty.
    if (rgb && rgb->w == kWindowWidth && rgb->h == kWindowHeight) {
        picture = Picture(kWindowWidth, kWindowHeight);
        // Copied row by row because a surface's rows may be padded: each holds 800 * 3 = 2400
        // bytes of pixels, but the next starts pitch bytes on.
        for (int y = 0; y < kWindowHeight; ++y)
            std::memcpy(picture.At(0, y), static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch, kWindowWidth * 3);
    }
    Release(rgb, SDL_DestroySurface);
    Release(read, SDL_DestroySurface);
    return picture;
}
