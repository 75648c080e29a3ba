#pragma once

// What the Allegro side says of its library, for the environment record.

#include <string>

struct DescriptionAllegro {
    std::string allegroVersion;  // linked
};
DescriptionAllegro DescribeAllegro();
