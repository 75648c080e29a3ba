#include "sides/allegro/description.h"

#include <allegro5/allegro.h>

DescriptionAllegro DescribeAllegro()
{
    // Major, minor and revision in the top three bytes.
    const uint32_t version = al_get_allegro_version();
    return {std::to_string(version >> 24) + "." + std::to_string((version >> 16) & 255) + "." +
            std::to_string((version >> 8) & 255)};
}
