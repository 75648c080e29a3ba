#pragma once

// The sprite field: 2000 sprites (or as many as the trial asks for), each
// showing one of five images at a fixed random position, drawn in array
// order. The sprites test draws it as it is; the alpha-blended and rotating
// sprites tests reuse it with one change each.

#include "bench/frame.h"
#include "bench/random.h"

#include <vector>

// ---- SDL side ----

struct SpriteRecordSDL {
    SDL_Rect rect;       // x, y: the sprite's top-left corner on the screen
    SDL_Surface* image;  // one of the field's images, not owned
};

struct SpriteFieldSDL {
    SDL_Surface* images[kImageCount] = {};
    std::vector<SpriteRecordSDL> records;
};

// Loads the five images as SDL_LoadBMP gives them. Every load is attempted
// before any result is examined; false if any of them failed.
bool LoadSpriteImagesSDL(SpriteFieldSDL& field);

// Frees whichever images were loaded.
void FreeSpriteImagesSDL(SpriteFieldSDL& field);

// Sets a record to show an image in full with its top-left corner at (x, y).
void PlaceSpriteSDL(SpriteRecordSDL& record, SDL_Surface* image, Sint16 x, Sint16 y);

// Makes count records, each with a random image and position, three
// generator calls per record: image, x, y.
void ScatterSpritesSDL(SpriteFieldSDL& field, int count);

// Blits each record's image, as loaded, with its top-left corner at (x, y).
void DrawSpritesSDL(SpriteRecordSDL* records, int count, SDL_Surface* screen);

// The shape of every SDL sprite test: seeding, start, loading, preparing the
// images, scattering, the timed loop and the clean-up. drawRecords(records,
// screen, start) draws one frame's workload.
template <typename PrepareImages, typename DrawRecords>
int RunSpriteFieldSDL(const Trial& trial, PrepareImages prepareImages, DrawRecords drawRecords);

// ---- SFML side ----

struct SpriteFieldSFML {
    sf::Texture textures[kImageCount];
    std::vector<sf::Sprite> sprites;  // declared last, so destroyed first
};

// Loads the five images as smoothed textures, stopping at the first that
// fails. False if one failed.
bool LoadSpriteTexturesSFML(SpriteFieldSFML& field);

// Builds count sprites: image, then x, then y from the generator, then
// dress(sprite) for whatever the test changes on each sprite.
template <typename Dress>
void ScatterSpritesSFML(SpriteFieldSFML& field, int count, Dress dress);

void DrawSpritesSFML(sf::RenderWindow& window, const std::vector<sf::Sprite>& sprites);

// The shape of every SFML sprite test: window, loading, scattering, the
// timed loop. drawSprites(window, sprites, clock) draws one frame's workload.
template <typename Dress, typename DrawSprites>
int RunSpriteFieldSFML(const Trial& trial, Dress dress, DrawSprites drawSprites);

// The plain sprite field: images as loaded, sprites as placed, drawn as they
// are. The other sprite tests swap one of these for their own.
inline void LeaveImagesAsLoaded(SDL_Surface**) {}
inline void LeaveSpriteAsPlaced(sf::Sprite&) {}
void DrawSpriteFieldSDL(std::vector<SpriteRecordSDL>& records, SDL_Surface* screen, Uint32 start);
void DrawSpriteFieldSFML(sf::RenderWindow& window, std::vector<sf::Sprite>& sprites, const sf::Clock& clock);

int SpritesSDL(const Trial& trial = Trial());
int SpritesSFML(const Trial& trial = Trial());

// ---- template definitions ----

template <typename PrepareImages, typename DrawRecords>
int RunSpriteFieldSDL(const Trial& trial, PrepareImages prepareImages, DrawRecords drawRecords)
{
    SeedGeneratorFromCalendar();
    SDL_Surface* screen = StartSDL();
    if (!screen)
        return kFailedTest;

    SpriteFieldSDL field;
    int result = kFailedTest;
    if (LoadSpriteImagesSDL(field)) {
        prepareImages(field.images);
        ScatterSpritesSDL(field, trial.sprites);
        result = RunTimedLoopSDL(screen, trial, [&](Uint32 start) {
            drawRecords(field.records, screen, start);
        });
    }
    FreeSpriteImagesSDL(field);
    SDL_Quit();
    return result;
}

template <typename Dress>
void ScatterSpritesSFML(SpriteFieldSFML& field, int count, Dress dress)
{
    field.sprites.assign(static_cast<size_t>(count), sf::Sprite());
    for (sf::Sprite& sprite : field.sprites) {
        sprite.setTexture(field.textures[RandomInt(0, kImageCount - 1)], true);
        const float x = RandomFloat(0, 700);
        const float y = RandomFloat(0, 500);
        sprite.setPosition(x, y);
        dress(sprite);
    }
}

template <typename Dress, typename DrawSprites>
int RunSpriteFieldSFML(const Trial& trial, Dress dress, DrawSprites drawSprites)
{
    return RunInWindowSFML([&](sf::RenderWindow& window) {
        SpriteFieldSFML field;
        if (!LoadSpriteTexturesSFML(field))
            return kFailedTest;
        ScatterSpritesSFML(field, trial.sprites, dress);
        return RunTimedLoopSFML(window, trial, [&](const sf::Clock& clock) {
            drawSprites(window, field.sprites, clock);
        });
    });
}
