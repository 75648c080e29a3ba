#include "tables/snapshots.h"

#include "sides/allegro/snapshot.h"
#include "sides/sdl/snapshot.h"
#include "sides/sfml/frame.h"
#include "sides/sfml/snapshot.h"
#include "tables/sdl2_runner.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

bool LoadPicture(const std::string& path, Picture& picture)
{
    sf::Image image;
    if (!image.loadFromFile(path))
        return false;
    picture = PictureOf(image);
    return true;
}

// The runner draws the fixed scene itself, MakeScene() as here; its frames
// come back through files in a directory of their own, removed again.
bool DrawSnapshotsSDL2(const std::vector<ScenePlacement>&, Frames& frames, std::string& error)
{
    char directory[] = "/tmp/sdl-sfml-snapshot.XXXXXX";
    if (!mkdtemp(directory)) {
        error = "cannot make a directory for the SDL2 frames in /tmp";
        return false;
    }
    bool drawn = SaveSnapshotsInSdl2Runner(directory, error);
    for (int w = 0; w < kWorkloadCount; ++w) {
        const std::string file = std::string(directory) + "/" + kWorkloadNames[w] + ".bmp";
        if (drawn && !LoadPicture(file, frames[w])) {
            error = "cannot read the SDL2 frame " + file;
            drawn = false;
        }
        std::remove(file.c_str());
    }
    rmdir(directory);
    return drawn;
}

using DrawSnapshots = bool (*)(const std::vector<ScenePlacement>&, Frames&, std::string&);

// By side, in the order of the Side enumeration.
const DrawSnapshots kSnapshotsBySide[] = {DrawSnapshotsSDL, DrawSnapshotsSFML, DrawSnapshotsSDL2, DrawSnapshotsAllegro};
static_assert(sizeof kSnapshotsBySide / sizeof kSnapshotsBySide[0] == kSideCount, "a snapshot function per side");

}  // namespace

bool DrawSnapshotsOf(Side side, const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    return kSnapshotsBySide[static_cast<int>(side)](scene, frames, error);
}
