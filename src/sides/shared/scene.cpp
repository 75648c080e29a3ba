#include "sides/shared/scene.h"

#include <cmath>
#include <sstream>

const char* const kSpriteImageFiles[kImageCount] = {
    "image1.bmp", "image2.bmp", "image3.bmp", "image4.bmp", "image5.bmp",
};

unsigned long BudgetTicks(double seconds)
{
    return static_cast<unsigned long>(std::llround(seconds * 1000));
}

std::string ComposeDynamicLine(int i, float t)
{
    std::ostringstream line;
    line.precision(2);
    line << "Hi, I'm the line number " << i << " and the time elapsed is " << t << " sec";
    return line.str();
}

float ElapsedSecondsAfterTicks(unsigned long elapsedMilliseconds)
{
    return static_cast<float>(elapsedMilliseconds / 1000.0);
}

float RotationAngleAfterTicks(unsigned long elapsedMilliseconds)
{
    return static_cast<float>(elapsedMilliseconds / 10.0);
}

std::vector<ScenePlacement> MakeScene()
{
    std::vector<ScenePlacement> scene;
    // Sprites apart from one another on a grid, so that each can be found
    // and compared on its own even when turned; each image three times. The
    // margins keep every sprite inside its cell at 30 degrees, whether it
    // turns about its middle (SFML, SDL2) or grows from its corner (SDL_gfx).
    for (int row = 0; row < kSceneGridRows; ++row)
        for (int column = 0; column < kSceneGridColumns; ++column)
            scene.push_back({(row + column) % kImageCount, column * kSceneCellWidth + 2 * row + 22,
                             row * kSceneCellHeight + column + 16});
    // Below the grid, a row of sprites each partly covering the one before.
    for (int k = 0; k < 10; ++k)
        scene.push_back({(2 * k) % kImageCount, 20 + 75 * k, 470 + (k % 3) * 10});
    return scene;
}
