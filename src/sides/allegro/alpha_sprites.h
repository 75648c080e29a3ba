#pragma once

// The Allegro side's alpha-blended sprites: the sprite field drawn tinted
// at opacity 100 of 255. Allegro blends premultiplied colours (one, one
// minus the source's alpha), so the tint is white premultiplied by the
// opacity: each pixel lands as the image times 100/255 plus what lay under
// it times 155/255, in array order, as on the other sides.

#include "sides/allegro/sprites.h"

bool DrawFadedSpritesAllegro(const std::vector<SpriteAllegro>& sprites);

int AlphaSpritesAllegro(const Trial& trial = Trial());
