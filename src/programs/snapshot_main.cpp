// sdl-sfml-snapshot [--sides LIST] [OUTPUT.png]
//
// Draws one frame of each benchmark workload through every library (SDL 1.2,
// SFML, SDL2 in its runner, Allegro), or through the sides listed as the
// benchmark's --sides takes them (builds given by folder among them), writes
// them side by side as one PNG contact sheet (default "snapshot.png"), one
// column a side, and prints how much each workload's frame on each side
// after the first differs from the first side's frame: SFML's from SDL's as
// "<workload>: ...", the others' as "<workload>, <side>: ...".

#include "io/pending_file.h"
#include "io/picture_file.h"
#include "process/error_stream.h"
#include "process/standard_streams.h"
#include "programs/snapshot.h"
#include "settings/options.h"
#include "tables/builds.h"
#include "tables/tests.h"

#include <iostream>
#include <string>

namespace {

bool EndsWithPng(const std::string& path)
{
    if (path.size() <= 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

int Fail(const std::string& message, int status = 1)
{
    std::cerr << "sdl-sfml-snapshot: " << message << std::endl;
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    OpenClosedStandardStreams();
    std::vector<Side> sides = BuiltSides();
    std::string error;
    int next = 1;
    if (argc >= 3 && std::string(argv[1]) == "--sides") {
        const std::optional<std::vector<Side>> listed = ParseSideList(argv[2], error);
        if (!listed)
            return Fail(error, 2);
        sides = *listed;
        next = 3;
    }
    if (argc > next + 1 || (argc == next + 1 && !EndsWithPng(argv[next]))) {
        std::cerr << "usage: sdl-sfml-snapshot [--sides LIST] [OUTPUT.png]" << std::endl;
        return 2;
    }
    if (!IdentifyBuildSides(sides, error))
        return Fail("--sides: " + error, 2);
    const std::string path = argc == next + 1 ? argv[next] : "snapshot.png";
    // Made before drawing, so that an unwritable place fails at once; the
    // sheet replaces what is at path only once it is whole.
    const std::optional<PendingFile> sheet = CreatePendingFile(path, error);
    if (!sheet)
        return Fail(error);

    // Our own one-line messages replace the libraries' diagnostics.
    ErrorStreamCapture diagnostics;
    const std::vector<ScenePlacement> scene = MakeScene();
    std::vector<Frames> frames(sides.size());
    bool drawn = true;
    for (size_t side = 0; side < sides.size() && drawn; ++side)
        drawn = DrawSnapshotsOf(sides[side], scene, frames[side], error);
    ReleaseSideCaches();
    diagnostics.Finish();
    if (!drawn) {
        DiscardPendingFile(*sheet);
        return Fail(error);
    }
    std::vector<const Frames*> columns;
    for (const Frames& side : frames)
        columns.push_back(&side);
    if (!SavePicture(ContactSheet(columns), sheet->temporary)) {
        DiscardPendingFile(*sheet);
        return Fail("cannot write " + path);
    }
    if (!CommitPendingFile(*sheet, error))
        return Fail(error);
    for (size_t side = 1; side < sides.size(); ++side)
        for (int w = 0; w < kWorkloadCount; ++w) {
            // The plain benchmark's pair needs no side named.
            const std::string name = sides.front() == DefaultSides()[0] && sides[side] == DefaultSides()[1]
                                         ? kWorkloadNames[w]
                                         : std::string(kWorkloadNames[w]) + ", " + sides[side].name;
            std::cout << DifferenceLine(name.c_str(), CompareFrames(frames.front()[w], frames[side][w])) << std::endl;
        }
    return 0;
}
