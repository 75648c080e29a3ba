#include "sides/raylib/text_block.h"

#include "sides/shared/font_file.h"

bool LoadFontRaylib(Font& font)
{
    // raylib's font reader trusts the file's offsets: a file cut short or
    // no font at all is refused before it reads past the end.
    if (!IsWholeFontFile(kFontFile)) {
        TraceLog(LOG_ERROR, "FONT: [%s] is no font raylib can read", kFontFile);
        return false;
    }
    // The default character set, 32 to 126: every line is ASCII.
    font = LoadFontEx(kFontFile, kFontSize, nullptr, 0);
    // A file it cannot read gives no texture, one it cannot parse the
    // built-in font's.
    if (font.texture.id != 0 && font.texture.id != GetFontDefault().texture.id)
        return true;
    TraceLog(LOG_ERROR, "FONT: [%s] is no font raylib can read", kFontFile);
    return false;
}

void DrawTextLineRaylib(const Font& font, const char* text, int i)
{
    DrawTextEx(font, text, Vector2{0, static_cast<float>(kTextLineSpacing * i)}, static_cast<float>(kFontSize), 0,
               kTextColourRaylib);
}
