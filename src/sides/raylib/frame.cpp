/*
 * Wraps raylib's window, pixel readback, frame end and clock for the timed loop and the snapshots.
 * A capture has to come before PresentRaylib(), while the frame is still being built.
 */
#include "sides/raylib/frame.h"

#include "sides/raylib/log.h"

#include <rlgl.h>

#include <cstring>

WindowRaylib OpenRaylib()
{
    KeepLogRaylib();
    InitWindow(kWindowWidth, kWindowHeight, "");
    return WindowRaylib{IsWindowReady()};
}

void CloseRaylib(WindowRaylib& opened)
{
    CloseWindow();
    opened.ready = false;
}

Picture CaptureFrameRaylib()
{
    rlDrawRenderBatchActive();
    // Rows top to bottom, four bytes a pixel.
    Image screen = LoadImageFromScreen();
    Picture picture;
    if (screen.data && screen.width == kWindowWidth && screen.height == kWindowHeight) {
        picture = Picture(kWindowWidth, kWindowHeight);
        const auto* rgba = static_cast<const unsigned char*>(screen.data);
        // Copies red, green and blue and leaves out alpha: in an 800-wide window, x = 2, y = 1
        // reads from byte (800 + 2) * 4 = 3208.
        for (int y = 0; y < kWindowHeight; ++y)
            for (int x = 0; x < kWindowWidth; ++x)
                std::memcpy(picture.At(x, y), rgba + (static_cast<size_t>(y) * kWindowWidth + x) * 4, 3);
    }
    UnloadImage(screen);
    return picture;
}

void PresentRaylib()
{
    EndDrawing();
}

// The cast truncates: 1.2349 seconds gives 1234.
unsigned long TicksRaylib()
{
    return static_cast<unsigned long>(GetTime() * 1000.0);
}
