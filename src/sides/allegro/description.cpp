/*
 * Reports the version of the Allegro library in use as a single named field of text.
 */
#include "sides/allegro/description.h"

#include <allegro5/allegro.h>

LibraryDescription DescribeAllegro()
{
    // Major, minor and revision in the top three bytes.
    const uint32_t version = al_get_allegro_version();
    LibraryDescription description;
    // Shifts and masks pick the bytes: 0x01020304 would give 1, 2 and 3, dropping the 4.
    description.fields = {{"allegro_version", VersionText(static_cast<int>(version >> 24),
                                                          static_cast<int>((version >> 16) & 255),
                                                          static_cast<int>((version >> 8) & 255))}};
    return description;
}
