#pragma once

// What the SDL side says of its libraries, for the environment record.

#include <string>

struct DescriptionSDL {
    std::string sdlVersion;     // linked
    std::string sdlTtfVersion;  // linked
    std::string sdlGfxVersion;  // compiled in
};
DescriptionSDL DescribeSDL();
