/*
 * Loads the text block's font and places lines of text by their index.
 */
#include "sides/allegro/text_block.h"

#include <allegro5/allegro_ttf.h>

ALLEGRO_FONT* LoadFontAllegro()
{
    return al_load_ttf_font(kFontFile, kFontSize, 0);
}

void DrawTextLineAllegro(ALLEGRO_FONT* font, const char* text, int i)
{
    al_draw_text(font, al_map_rgb(kTextRed, kTextGreen, kTextBlue), 0, static_cast<float>(kTextLineSpacing * i),
                 ALLEGRO_ALIGN_LEFT, text);
}
