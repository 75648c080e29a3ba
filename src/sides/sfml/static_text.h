#pragma once

// The SFML side's static text: one text drawable drawn 20 times per frame,
// one copy under the other.

#include "sides/sfml/text_block.h"

// Draws the one text drawable at each of the 20 lines.
void DrawStaticLinesSFML(sf::RenderWindow& window, sf::Text& text);

int StaticTextSFML(const Trial& trial = Trial());
