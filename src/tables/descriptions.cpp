/*
 * Answers what a side reports for the environment record and which libraries it loaded, choosing
 * by where the side is drawn. Both tables are indexed by the side's enumeration value, so their
 * order must follow that enumeration. Whatever lives in a runner is asked by starting that runner,
 * the rest by a direct call.
 */
#include "tables/descriptions.h"

#include "sides/allegro/description.h"
#include "sides/allegro/libraries.h"
#include "sides/sdl/libraries.h"
#include "sides/sfml/libraries.h"
#include "tables/side_runner.h"

#include <cstdlib>

namespace {

SideFields DescribedElsewhere()
{
    return {};
}

SideFields DescribeSdl2Side()
{
    SideFields fields;
    std::string error;
    if (const std::optional<LoadedLibraries> libraries = LibrariesInRunner(Side::kSDL2, error)) {
        if (!libraries->empty())
            fields.emplace_back("sdl2_version", libraries->front().version);
        // Asked only once the runner has listed its libraries, so a runner that cannot load SDL2
        // is not started a second time to open a window.
        if (const std::optional<std::string> renderer = Sdl2Renderer(Side::kSDL2); renderer && !renderer->empty())
            fields.emplace_back("sdl2_renderer", *renderer);
    }
    if (const char* driver = std::getenv("SDL_RENDER_DRIVER"))
        fields.emplace_back("sdl2_render_driver", driver);
    return fields;
}

SideFields DescribeAllegroSide()
{
    return {{"allegro_version", DescribeAllegro().allegroVersion}};
}

// By library, in the order of the Side enumeration.
SideFields (*const kDescriptionsByLibrary[])() = {DescribedElsewhere, DescribedElsewhere, DescribeSdl2Side,
                                                   DescribeAllegroSide};
static_assert(sizeof kDescriptionsByLibrary / sizeof kDescriptionsByLibrary[0] == kLibraryCount,
              "a description per library");

// The libraries of the sides drawn in this process, by library.
LoadedLibraries (*const kLibrariesInProcess[])() = {LibrariesSDL, LibrariesSFML, nullptr, LibrariesAllegro};

}  // namespace

SideFields DescribeSideLibrary(Side side)
{
    // A build given by folder has a value past the table's last entry, so it must leave before the
    // lookup.
    if (!SideAt(side).folder.empty())
        return {};
    return kDescriptionsByLibrary[static_cast<int>(side)]();
}

std::optional<LoadedLibraries> LibrariesOfSide(Side side, std::string& error)
{
    if (RunsInRunner(side))
        return LibrariesInRunner(side, error);
    // The null entry for SDL2 is not reached, since RunsInRunner holds for it.
    return kLibrariesInProcess[static_cast<int>(side)]();
}
