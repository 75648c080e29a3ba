/*
 * Lists four Allegro libraries, the core and its image, font and TrueType add-ons, each with the
 * version it reports at run time.
 */
#include "sides/allegro/libraries.h"

#include <allegro5/allegro.h>
#include <allegro5/allegro_font.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_ttf.h>

namespace {

// Major, minor and revision in the top three bytes.
std::string VersionOf(uint32_t version)
{
    // Shifting and masking takes one byte per part: 0x05020801 gives 5, 2 and 8, and the lowest
    // byte is dropped.
    return VersionText(static_cast<int>(version >> 24), static_cast<int>((version >> 16) & 255),
                       static_cast<int>((version >> 8) & 255));
}

}  // namespace

LoadedLibraries LibrariesAllegro()
{
    // Each function address is taken from the library named beside it, so name, address and
    // version must stay together in an entry.
    return {LibraryHolding("liballegro.so.5.2", reinterpret_cast<const void*>(&al_get_allegro_version),
                           VersionOf(al_get_allegro_version())),
            LibraryHolding("liballegro_image.so.5.2", reinterpret_cast<const void*>(&al_get_allegro_image_version),
                           VersionOf(al_get_allegro_image_version())),
            LibraryHolding("liballegro_font.so.5.2", reinterpret_cast<const void*>(&al_get_allegro_font_version),
                           VersionOf(al_get_allegro_font_version())),
            LibraryHolding("liballegro_ttf.so.5.2", reinterpret_cast<const void*>(&al_get_allegro_ttf_version),
                           VersionOf(al_get_allegro_ttf_version()))};
}
