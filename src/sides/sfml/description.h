#pragma once

// What the SFML side says of its library and of the OpenGL it draws with,
// for the environment record.

#include <optional>
#include <string>

struct DescriptionSFML {
    std::string sfmlVersion;  // compiled in
    // Through a context SFML makes for the purpose; absent without a display.
    std::optional<std::string> glVendor, glRenderer, glVersion;
};
DescriptionSFML DescribeSFML();
