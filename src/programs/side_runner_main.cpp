// sdl-sfml-side SIDE trial WORKLOAD SECONDS SPRITES
// sdl-sfml-side SIDE count WORKLOAD FRAMES SPRITES
// sdl-sfml-side SIDE snapshot DIRECTORY
// sdl-sfml-side SIDE libraries
//
// The SDL 1.2, SFML and Allegro sides of sdl-sfml-bench in a process of
// their own, for a side drawn through another build of its library: the
// benchmark starts it with the build's folder first in the dynamic linker's
// path, beside its own executable; programs/runner.h tells what it answers.

#include "programs/runner.h"
#include "programs/snapshot.h"
#include "sides/allegro/alpha_sprites.h"
#include "sides/allegro/dynamic_text.h"
#include "sides/allegro/libraries.h"
#include "sides/allegro/rotating_sprites.h"
#include "sides/allegro/snapshot.h"
#include "sides/allegro/sprites.h"
#include "sides/allegro/static_text.h"
#include "sides/allegro/traits.h"
#include "sides/sdl/alpha_sprites.h"
#include "sides/sdl/dynamic_text.h"
#include "sides/sdl/libraries.h"
#include "sides/sdl/rotating_sprites.h"
#include "sides/sdl/snapshot.h"
#include "sides/sdl/sprites.h"
#include "sides/sdl/static_text.h"
#include "sides/sdl/traits.h"
#include "sides/sfml/alpha_sprites.h"
#include "sides/sfml/dynamic_text.h"
#include "sides/sfml/libraries.h"
#include "sides/sfml/rotating_sprites.h"
#include "sides/sfml/snapshot.h"
#include "sides/sfml/sprites.h"
#include "sides/sfml/static_text.h"
#include "sides/sfml/text_block.h"
#include "sides/sfml/traits.h"

namespace {

using DrawSnapshots = bool (*)(const std::vector<ScenePlacement>&, Frames&, std::string&);

template <DrawSnapshots draw>
bool SaveSnapshots(const std::string& directory, std::string& error)
{
    Frames frames;
    if (!draw(MakeScene(), frames, error))
        return false;
    for (int w = 0; w < kWorkloadCount; ++w) {
        const std::string file = directory + "/" + kWorkloadNames[w] + ".bmp";
        if (!SavePicture(frames[w], file)) {
            error = "cannot write " + file;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<RunnerSide> sides = {
        {kTraitsSDL.key,
         {SpritesSDL, AlphaSpritesSDL, RotatingSpritesSDL, StaticTextSDL, DynamicTextSDL},
         SaveSnapshots<DrawSnapshotsSDL>,
         LibrariesSDL},
        {kTraitsSFML.key,
         {SpritesSFML, AlphaSpritesSFML, RotatingSpritesSFML, StaticTextSFML, DynamicTextSFML},
         SaveSnapshots<DrawSnapshotsSFML>,
         LibrariesSFML},
        {kTraitsAllegro.key,
         {SpritesAllegro, AlphaSpritesAllegro, RotatingSpritesAllegro, StaticTextAllegro, DynamicTextAllegro},
         SaveSnapshots<DrawSnapshotsAllegro>,
         LibrariesAllegro},
    };
    const int status =
        RunnerMain(argc, argv, sides,
                   "sdl-sfml-side sdl|sfml|allegro trial WORKLOAD SECONDS SPRITES | count WORKLOAD FRAMES SPRITES | snapshot DIRECTORY | libraries");
    // SFML's fonts go while its context is still there to take them.
    ReleaseFontCache();
    return status;
}
