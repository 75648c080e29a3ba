#include "export/side_colour.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// "#2f6db5" with each channel scaled by factor.
std::string Darkened(const std::string& hex, double factor)
{
    char darker[8];
    const unsigned long rgb = std::stoul(hex.substr(1), nullptr, 16);
    const auto channel = [&](int shift) { return static_cast<unsigned>(((rgb >> shift) & 255) * factor); };
    std::snprintf(darker, sizeof darker, "#%02x%02x%02x", channel(16), channel(8), channel(0));
    return darker;
}

}  // namespace

std::string SideColour(const std::vector<Side>& sides, size_t place)
{
    const Side& side = sides.at(place);
    const auto before = std::count_if(sides.begin(), sides.begin() + static_cast<std::ptrdiff_t>(place),
                                      [&side](const Side& other) { return other.library == side.library; });
    // The library's own colour, whichever of its binary interfaces a build
    // has: SFML 2.6's is SFML's.
    return Darkened(side.library->traits->colour, std::pow(0.7, static_cast<double>(before)));
}
