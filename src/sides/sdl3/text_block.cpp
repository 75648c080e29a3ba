/*
 * Makes coloured text objects for the text tests and draws them at a given line's height.
 */
#include "sides/sdl3/text_block.h"

TTF_Text* MakeTextSDL3(const TextBlockSDL3& block, const char* string)
{
    // A length of 0 makes SDL3_ttf read the string up to its terminating null.
    TTF_Text* text = TTF_CreateText(block.engine, block.font, string, 0);
    if (text && !TTF_SetTextColor(text, kTextRed, kTextGreen, kTextBlue, 255))
        Release(text, TTF_DestroyText);
    return text;
}

bool DrawTextLineSDL3(TTF_Text* text, int i)
{
    return TTF_DrawRendererText(text, 0, static_cast<float>(kTextLineSpacing * i));
}
