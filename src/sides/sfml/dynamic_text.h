#pragma once

// The SFML side's dynamic text: 20 lines per frame, each set afresh on one
// text drawable with its number and the time elapsed since the timer started.

#include "sides/sfml/text_block.h"

// Sets each of the 20 lines on the one text drawable and draws it, reading
// elapsedSeconds() once per line.
template <typename ElapsedSeconds>
void DrawDynamicLinesSFML(sf::RenderWindow& window, sf::Text& text, ElapsedSeconds elapsedSeconds)
{
    for (int i = 0; i < kTextLineCount; ++i) {
        const float t = elapsedSeconds();
        text.setString(ComposeDynamicLine(i, t));
        DrawTextLineSFML(window, text, i);
    }
}

int DynamicTextSFML(const Trial& trial = Trial());
