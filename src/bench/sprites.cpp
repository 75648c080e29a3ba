/*
 * Fills the field with images at random places and draws them, with SDL surfaces on one side and
 * SFML textures on the other. Loading comes first and scattering second, because records and
 * sprites point at the field's images without owning them; the images must stay in place for as
 * long as anything is drawn. The shared runners in the header set this order and take the drawing
 * functions here as their per-frame work.
 */
#include "bench/sprites.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

bool LoadSpriteImagesSDL(SpriteFieldSDL& field)
{
    for (int k = 0; k < kImageCount; ++k)
        field.images[k] = SDL_LoadBMP(kSpriteImageFiles[k]);
    // A failed slot holds null, which SDL_FreeSurface ignores, so the caller can free the field
    // after a partial load.
    for (SDL_Surface* image : field.images)
        if (!image)
            return false;
    return true;
}

void FreeSpriteImagesSDL(SpriteFieldSDL& field)
{
    for (SDL_Surface*& image : field.images) {
        SDL_FreeSurface(image);
        image = nullptr;
    }
}

void PlaceSpriteSDL(SpriteRecordSDL& record, SDL_Surface* image, Sint16 x, Sint16 y)
{
    record.rect.x = x;
    record.rect.y = y;
    record.rect.w = static_cast<Uint16>(image->w);
    record.rect.h = static_cast<Uint16>(image->h);
    record.image = image;
}

void ScatterSpritesSDL(SpriteFieldSDL& field, int count)
{
    field.records.assign(static_cast<size_t>(count), SpriteRecordSDL());
    for (SpriteRecordSDL& record : field.records) {
        SDL_Surface* image = field.images[std::rand() % kImageCount];
        // Separate statements fix the order of the generator calls; as arguments of one call their
        // order would be unspecified. x runs from 0 to 699, y from 0 to 499.
        const Sint16 x = static_cast<Sint16>(std::rand() % 700);
        const Sint16 y = static_cast<Sint16>(std::rand() % 500);
        PlaceSpriteSDL(record, image, x, y);
    }
}

void DrawSpritesSDL(SpriteRecordSDL* records, int count, SDL_Surface* screen)
{
    // The blit writes its clipping back into the rectangle; x and y survive from frame to frame
    // because scattering never makes them negative.
    for (int i = 0; i < count; ++i)
        SDL_UpperBlit(records[i].image, nullptr, screen, &records[i].rect);
}

namespace {
// True for a file that starts as a BMP but is shorter than its header says.
bool IsCutShortBmp(const char* fileName)
{
    // Opened at its end so that tellg gives the size. A file that cannot be opened fails the read
    // below and returns false, which leaves the error to the loader.
    std::ifstream file(fileName, std::ios::binary | std::ios::ate);
    const std::streamoff size = file.tellg();
    unsigned char header[6];
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 'B' || header[1] != 'M')
        return false;
    // The size is stored low byte first: 36 10 00 00 in hex is 0x1036, or 4150 bytes. The last
    // byte is widened before its shift because 128 or more shifted by 24 would not fit a 32-bit
    // int.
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

void DrawSpriteFieldSDL(std::vector<SpriteRecordSDL>& records, SDL_Surface* screen, Uint32)
{
    DrawSpritesSDL(records.data(), static_cast<int>(records.size()), screen);
}

void DrawSpriteFieldSFML(sf::RenderWindow& window, std::vector<sf::Sprite>& sprites, const sf::Clock&)
{
    DrawSpritesSFML(window, sprites);
}

int SpritesSDL(const Trial& trial)
{
    return RunSpriteFieldSDL(trial, LeaveImagesAsLoaded, DrawSpriteFieldSDL);
}

int SpritesSFML(const Trial& trial)
{
    return RunSpriteFieldSFML(trial, LeaveSpriteAsPlaced, DrawSpriteFieldSFML);
}
