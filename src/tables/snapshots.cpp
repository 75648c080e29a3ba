/*
 * Gets one side's frame of each workload as pictures in memory. A side with a folder, and SDL2,
 * draws in a runner process that leaves BMP files, which are read back and deleted; the other
 * three libraries draw in this process through a table indexed by library.
 */
#include "tables/snapshots.h"

#include "sides/allegro/snapshot.h"
#include "sides/sdl/snapshot.h"
#include "sides/sfml/frame.h"
#include "sides/sfml/snapshot.h"
#include "tables/side_runner.h"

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

// A runner draws the fixed scene itself, MakeScene() as here; its frames
// come back through files in a directory of their own, removed again.
bool DrawSnapshotsInRunner(Side side, Frames& frames, std::string& error)
{
    // mkdtemp writes the unique name over the X's, so this has to be a writable array.
    char directory[] = "/tmp/sdl-sfml-snapshot.XXXXXX";
    if (!mkdtemp(directory)) {
        error = std::string("cannot make a directory for the ") + SideName(side) + " frames in /tmp";
        return false;
    }
    bool drawn = SaveSnapshotsInRunner(side, directory, error);
    // The loop goes on after a failure, since rmdir removes only an empty directory; testing drawn
    // first skips further loading and keeps the first error.
    for (int w = 0; w < kWorkloadCount; ++w) {
        const std::string file = std::string(directory) + "/" + kWorkloadNames[w] + ".bmp";
        if (drawn && !LoadPicture(file, frames[w])) {
            error = std::string("cannot read the ") + SideName(side) + " frame " + file;
            drawn = false;
        }
        std::remove(file.c_str());
    }
    rmdir(directory);
    return drawn;
}

bool DrawSnapshotsSDL2(const std::vector<ScenePlacement>&, Frames& frames, std::string& error)
{
    return DrawSnapshotsInRunner(Side::kSDL2, frames, error);
}

using DrawSnapshots = bool (*)(const std::vector<ScenePlacement>&, Frames&, std::string&);

// By library, in the order of the Side enumeration.
const DrawSnapshots kSnapshotsByLibrary[] = {DrawSnapshotsSDL, DrawSnapshotsSFML, DrawSnapshotsSDL2,
                                             DrawSnapshotsAllegro};
// This checks the count only; the order has to be kept by hand.
static_assert(sizeof kSnapshotsByLibrary / sizeof kSnapshotsByLibrary[0] == kLibraryCount,
              "a snapshot function per library");

}  // namespace

bool DrawSnapshotsOf(Side side, const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    // Builds given by folder have values from 4 on, past the table's end, so they must branch off
    // before the lookup.
    if (!SideAt(side).folder.empty())
        return DrawSnapshotsInRunner(side, frames, error);
    return kSnapshotsByLibrary[static_cast<int>(side)](scene, frames, error);
}
