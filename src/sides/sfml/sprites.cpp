#include "sides/sfml/sprites.h"

#include <cstdint>
#include <fstream>

namespace {
// True for a file that starts as a BMP but is shorter than its header says.
bool IsCutShortBmp(const char* fileName)
{
    std::ifstream file(fileName, std::ios::binary | std::ios::ate);
    const std::streamoff size = file.tellg();
    unsigned char header[6];
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 'B' || header[1] != 'M')
        return false;
    const std::uint32_t declared = header[2] | header[3] << 8 | header[4] << 16 | std::uint32_t(header[5]) << 24;
    return size < static_cast<std::streamoff>(declared);
}
}  // namespace

bool LoadSpriteTexturesSFML(SpriteFieldSFML& field)
{
    for (int k = 0; k < kImageCount; ++k) {
        // SFML 2.5's loader takes a BMP cut short and makes up the missing
        // rows; such a file is as broken as any other.
        if (IsCutShortBmp(kSpriteImageFiles[k])) {
            sf::err() << "Failed to load image \"" << kSpriteImageFiles[k] << "\". Reason: the file is cut short"
                      << std::endl;
            return false;
        }
        if (!field.textures[k].loadFromFile(kSpriteImageFiles[k]))
            return false;
        // SFML 2.5 samples textures unfiltered unless told otherwise.
        field.textures[k].setSmooth(true);
    }
    return true;
}

void DrawSpritesSFML(sf::RenderWindow& window, const std::vector<sf::Sprite>& sprites)
{
    for (const sf::Sprite& sprite : sprites)
        window.draw(sprite);
}

void DrawSpriteFieldSFML(sf::RenderWindow& window, std::vector<sf::Sprite>& sprites, const FrameClockSFML&)
{
    DrawSpritesSFML(window, sprites);
}

int SpritesSFML(const Trial& trial)
{
    return RunSpriteFieldSFML(trial, LeaveSpriteAsPlaced, DrawSpriteFieldSFML);
}
