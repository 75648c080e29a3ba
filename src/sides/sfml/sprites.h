#pragma once

// The SFML side's sprite field: 2000 sprites (or as many as the trial asks
// for), each showing one of five smoothed textures at a fixed random
// position, drawn in array order. The sprites test draws it as it is; the
// alpha-blended and rotating sprites tests reuse it with one change each.

#include "sides/sfml/frame.h"
#include "sides/shared/random.h"

#include <vector>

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
void ScatterSpritesSFML(SpriteFieldSFML& field, int count, Dress dress)
{
    field.sprites.clear();
    field.sprites.reserve(static_cast<size_t>(count));
    ScatterSprites(count, [&](int image, float x, float y) {
        sf::Sprite& sprite = field.sprites.emplace_back();
        sprite.setTexture(field.textures[image], true);
        sprite.setPosition(x, y);
        dress(sprite);
    });
}

void DrawSpritesSFML(sf::RenderWindow& window, const std::vector<sf::Sprite>& sprites);

// The shape of every SFML sprite test: window, loading, scattering, the
// timed loop. drawSprites(window, sprites, clock) draws one frame's workload.
template <typename Dress, typename DrawSprites>
int RunSpriteFieldSFML(const Trial& trial, Dress dress, DrawSprites drawSprites)
{
    // Timed, the field goes on from the generator as the SDL side left it;
    // counted, it comes from the fixed seed.
    if (CountsWork(trial))
        SeedGeneratorForTrial(trial);
    return RunInWindowSFML([&](sf::RenderWindow& window) {
        SpriteFieldSFML field;
        if (!LoadSpriteTexturesSFML(field))
            return kFailedTest;
        ScatterSpritesSFML(field, trial.sprites, dress);
        return RunTimedLoopSFML(window, trial, [&](const FrameClockSFML& clock) {
            drawSprites(window, field.sprites, clock);
        });
    });
}

// The plain sprite field: sprites as placed, drawn as they are. The other
// sprite tests swap one of these for their own.
inline void LeaveSpriteAsPlaced(sf::Sprite&) {}
void DrawSpriteFieldSFML(sf::RenderWindow& window, std::vector<sf::Sprite>& sprites, const FrameClockSFML& clock);

int SpritesSFML(const Trial& trial = Trial());
