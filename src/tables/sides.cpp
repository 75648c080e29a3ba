#include "tables/sides.h"

#include <algorithm>

namespace {

const SideRow kSides[kSideCount] = {
    {Side::kSDL, "SDL", "sdl", true, false},
    {Side::kSFML, "SFML", "sfml", false, true},
    // Its renderer draws through OpenGL here, as SFML's does; under
    // SDL_RENDER_DRIVER=software its frames are copied by the X server.
    {Side::kSDL2, "SDL2", "sdl2", false, true},
    // Draws through OpenGL, as SFML does, in this process.
    {Side::kAllegro, "Allegro", "allegro", false, true},
};

}  // namespace

const SideRow& SideAt(Side side)
{
    return kSides[static_cast<int>(side)];
}

const char* SideName(Side side)
{
    return SideAt(side).name;
}

const char* SideKey(Side side)
{
    return SideAt(side).key;
}

std::optional<Side> SideOfKey(const std::string& key)
{
    for (int side = 0; side < kSideCount; ++side)
        if (key == SideKey(static_cast<Side>(side)))
            return static_cast<Side>(side);
    return std::nullopt;
}

const std::vector<Side>& DefaultSides()
{
    static const std::vector<Side> sides = {Side::kSDL, Side::kSFML};
    return sides;
}

std::vector<Side> AllSides()
{
    std::vector<Side> sides;
    for (int side = 0; side < kSideCount; ++side)
        sides.push_back(static_cast<Side>(side));
    return sides;
}

std::vector<Side> RunOrder(const std::vector<Side>& sides, int run)
{
    std::vector<Side> order = sides;
    if (!order.empty())
        std::rotate(order.begin(), order.begin() + (run - 1) % static_cast<int>(order.size()), order.end());
    return order;
}
