// Draws the benchmark's five sprite images and writes them as 24-bit BMP
// files into the directory given as the only argument.
//
// Each image has its own size and colours and shows an "F" with a white
// square in its top-right corner, so a sprite that is misplaced, mirrored or
// turned the wrong way is plain to see in a frame. No pixel is black, so a
// sprite always stands out from the cleared background.

#include <SDL.h>

#include <cstdio>
#include <string>

namespace {

struct Colour {
    Uint8 r, g, b;
};

struct ImageDesign {
    int width, height;
    Colour background, letter;
};

const ImageDesign kDesigns[] = {
    {64, 48, {200, 40, 40}, {250, 220, 60}},
    {48, 72, {40, 160, 60}, {20, 40, 120}},
    {96, 40, {50, 80, 200}, {250, 150, 30}},
    {36, 60, {150, 60, 180}, {60, 220, 220}},
    {80, 100, {230, 120, 160}, {30, 90, 30}},
};

const Colour kMarker = {255, 255, 255};

void Fill(SDL_Surface* surface, int x, int y, int w, int h, Colour c)
{
    SDL_Rect rect = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                     static_cast<Uint16>(h)};
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, c.r, c.g, c.b));
}

// The layout of 24-bit BMP pixels, so that SDL_SaveBMP writes them as they are.
SDL_Surface* CreateImage(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
}

bool WriteImage(const ImageDesign& d, const std::string& path)
{
    SDL_Surface* image = CreateImage(d.width, d.height);
    if (!image)
        return false;
    const int stroke = d.width / 6;
    const int band = d.height / 6;
    Fill(image, 0, 0, d.width, d.height, d.background);
    Fill(image, stroke, band, stroke, d.height - 2 * band, d.letter);       // stem
    Fill(image, stroke, band, d.width * 3 / 5 - stroke, band, d.letter);    // top bar
    Fill(image, stroke, d.height / 2 - band / 2, d.width / 3, band, d.letter);  // middle bar
    Fill(image, d.width - stroke, 0, stroke, band, kMarker);                // top-right corner
    const bool saved = SDL_SaveBMP(image, path.c_str()) == 0;
    SDL_FreeSurface(image);
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    int number = 1;
    for (const ImageDesign& design : kDesigns) {
        const std::string path = std::string(argv[1]) + "/image" + std::to_string(number++) + ".bmp";
        if (!WriteImage(design, path)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], path.c_str(), SDL_GetError());
            return 1;
        }
    }
    return 0;
}
