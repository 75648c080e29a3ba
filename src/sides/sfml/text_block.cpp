#include "sides/sfml/text_block.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace {
// Transparent comparison, so that a lookup by C string builds no std::string.
using FontCache = std::map<std::string, std::unique_ptr<sf::Font>, std::less<>>;
FontCache& Fonts()
{
    static FontCache fonts;
    return fonts;
}
}  // namespace

const sf::Font* CachedFont(const char* fileName)
{
    FontCache& fonts = Fonts();
    const auto found = fonts.find(std::string_view(fileName));
    if (found != fonts.end())
        return found->second.get();
    auto font = std::make_unique<sf::Font>();
    if (!font->loadFromFile(fileName))
        return nullptr;
    return fonts.emplace(fileName, std::move(font)).first->second.get();
}

void ReleaseFontCache()
{
    Fonts().clear();
}

void SetUpTextSFML(sf::Text& text, const char* string)
{
    text.setString(string);
    text.setCharacterSize(kFontSize);
    text.setFillColor(kTextColourSFML);
}

void DrawTextLineSFML(sf::RenderWindow& window, sf::Text& text, int i)
{
    text.setPosition(0, static_cast<float>(i * static_cast<double>(kTextLineSpacing)));
    // Asked at every draw: the first draw loads the font, and a missing font
    // is tried again each time.
    if (const sf::Font* font = CachedFont(kFontFile)) {
        text.setFont(*font);
        window.draw(text);
    }
}
