#include "tables/snapshots.h"

#include "io/picture_file.h"
#include "tables/libraries.h"
#include "tables/side_runner.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace {

// A runner draws the fixed scene itself, MakeScene() as here; its frames
// come back through files in a directory of their own, removed again.
bool DrawSnapshotsInRunner(const Side& side, Frames& frames, std::string& error)
{
    char directory[] = "/tmp/sdl-sfml-snapshot.XXXXXX";
    if (!mkdtemp(directory)) {
        error = std::string("cannot make a directory for the ") + side.name + " frames in /tmp";
        return false;
    }
    bool drawn = SaveSnapshotsInRunner(side, directory, error);
    for (int w = 0; w < kWorkloadCount; ++w) {
        const std::string file = std::string(directory) + "/" + kWorkloadNames[w] + ".bmp";
        if (drawn && !LoadPicture(file, frames[w])) {
            error = std::string("cannot read the ") + side.name + " frame " + file;
            drawn = false;
        }
        std::remove(file.c_str());
    }
    rmdir(directory);
    return drawn;
}

}  // namespace

bool DrawSnapshotsOf(const Side& side, const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error)
{
    if (RunsInRunner(side))
        return DrawSnapshotsInRunner(side, frames, error);
    return InProcessLibraryOf(side)->drawSnapshots(scene, frames, error);
}
