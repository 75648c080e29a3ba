#include "tables/descriptions.h"

#include "sides/allegro/description.h"
#include "tables/sdl2_runner.h"

#include <cstdlib>

namespace {

SideFields DescribedElsewhere()
{
    return {};
}

SideFields DescribeSdl2Side()
{
    SideFields fields;
    if (const std::optional<Sdl2Description> sdl2 = DescribeSdl2()) {
        fields.emplace_back("sdl2_version", sdl2->version);
        if (!sdl2->renderer.empty())
            fields.emplace_back("sdl2_renderer", sdl2->renderer);
    }
    if (const char* driver = std::getenv("SDL_RENDER_DRIVER"))
        fields.emplace_back("sdl2_render_driver", driver);
    return fields;
}

SideFields DescribeAllegroSide()
{
    return {{"allegro_version", DescribeAllegro().allegroVersion}};
}

// By side, in the order of the Side enumeration.
SideFields (*const kDescriptionsBySide[])() = {DescribedElsewhere, DescribedElsewhere, DescribeSdl2Side,
                                                DescribeAllegroSide};
static_assert(sizeof kDescriptionsBySide / sizeof kDescriptionsBySide[0] == kSideCount, "a description per side");

}  // namespace

SideFields DescribeSideLibrary(Side side)
{
    return kDescriptionsBySide[static_cast<int>(side)]();
}
