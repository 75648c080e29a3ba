#pragma once

// The SFML side's sprite field with every sprite turned counter-clockwise by
// the same angle, growing at 100 degrees per second.

#include "sides/sfml/sprites.h"

// The angle in degrees after the given time since the timer started. It is
// never wrapped to one turn.
float RotationAngleSFML(float elapsedSeconds);

// Makes the sprite turn about the middle of its image, leaving the image
// where it stands.
void PivotAboutMiddle(sf::Sprite& sprite);

// Turns each sprite counter-clockwise by the angle and draws it.
void DrawRotatedSpritesSFML(sf::RenderWindow& window, std::vector<sf::Sprite>& sprites, float angle);

int RotatingSpritesSFML(const Trial& trial = Trial());
