/*
 * Loads the sprite textures and draws the unchanged sprite field in list order for the plain
 * sprites test. Each sf::Sprite keeps only a pointer to its texture, so the field must outlive the
 * drawing.
 */
#include "sides/sfml/sprites.h"

#include "sides/shared/bmp_file.h"

bool LoadSpriteTexturesSFML(SpriteFieldSFML& field)
{
    for (int k = 0; k < kImageCount; ++k) {
        // Tested before SFML's own loader is asked, so a truncated file ends the load here with a
        // message.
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
    // The sprites stay where they were placed, so the clock goes unused.
    DrawSpritesSFML(window, sprites);
}

int SpritesSFML(const Trial& trial)
{
    return RunSpriteFieldSFML(trial, LeaveSpriteAsPlaced, DrawSpriteFieldSFML);
}
