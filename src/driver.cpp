#include "driver.h"

#include "bench/alpha_sprites.h"
#include "bench/dynamic_text.h"
#include "bench/rotating_sprites.h"
#include "bench/sprites.h"
#include "bench/static_text.h"

#include <iostream>

const std::vector<TestRow>& TestSequence()
{
    static const std::vector<TestRow> sequence = {
        {"1/ Test : sprites", SpritesSDL, SpritesSFML},
        {"2/ Test : alpha-blended sprites", AlphaSpritesSDL, AlphaSpritesSFML},
        {"3/ Test : rotating sprites", RotatingSpritesSDL, RotatingSpritesSFML},
        {"4/ Test : static text", StaticTextSDL, StaticTextSFML},
        {"5/ Test : dynamic text", DynamicTextSDL, DynamicTextSFML},
    };
    return sequence;
}

std::string ComparisonLine(int sdlCount, int sfmlCount)
{
    if (sdlCount == 0)
        return "--> SFML cannot be compared: SDL displayed no frame";
    // 64-bit, so that no frame count can overflow the product.
    const long long figure = static_cast<long long>(sfmlCount) * 100 / sdlCount;
    return "--> SFML is " + std::to_string(figure) + "% faster than SDL";
}

void WriteReport(std::ostream& out, int sdlCount, int sfmlCount)
{
    out << "SDL  displayed " << sdlCount << " frames" << std::endl;
    out << "SFML displayed " << sfmlCount << " frames" << std::endl;
    out << ComparisonLine(sdlCount, sfmlCount) << std::endl;
    out << std::endl;
}

void RunTest(TestFunction sdl, TestFunction sfml)
{
    const int sdlCount = sdl();
    const int sfmlCount = sfml();
    WriteReport(std::cout, sdlCount, sfmlCount);
}

void WaitForEnter(std::istream& in)
{
    in.ignore(10000, '\n');
}
