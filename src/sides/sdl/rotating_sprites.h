#pragma once

// The SDL side's sprite field with every sprite turned counter-clockwise by
// the same angle, growing at 100 degrees per second.

#include "sides/sdl/sprites.h"

// The angle in degrees after the given time since the timer started. It is
// never wrapped to one turn.
float RotationAngleSDL(Uint32 elapsedMilliseconds);

// Blits a fresh rotated copy of each record's image with the top-left corner
// of its bounding box at the record's position, and frees it at once. The
// record's size becomes the box's size. A copy that cannot be made is skipped.
void DrawRotatedSpritesSDL(SpriteRecordSDL* records, int count, SDL_Surface* screen, float angle);

int RotatingSpritesSDL(const Trial& trial = Trial());
