// sdl-sfml-snapshot [OUTPUT.png]
//
// Draws one frame of each benchmark workload through every side (SDL 1.2,
// SFML, SDL2 in its runner, Allegro), writes them side by side as one PNG
// contact sheet (default "snapshot.png"), one column a side, and prints how
// much each workload's frame on each side after the first differs from its
// SDL 1.2 frame: SFML's as "<workload>: ...", the others' as
// "<workload>, <side>: ...".

#include "io/pending_file.h"
#include "process/standard_streams.h"
#include "programs/snapshot.h"
#include "sides/sfml/text_block.h"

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

int Fail(const std::string& message)
{
    std::cerr << "sdl-sfml-snapshot: " << message << std::endl;
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    OpenClosedStandardStreams();
    if (argc > 2 || (argc == 2 && !EndsWithPng(argv[1]))) {
        std::cerr << "usage: sdl-sfml-snapshot [OUTPUT.png]" << std::endl;
        return 2;
    }
    const std::string path = argc == 2 ? argv[1] : "snapshot.png";
    // Made before drawing, so that an unwritable place fails at once; the
    // sheet replaces what is at path only once it is whole.
    std::string error;
    const std::optional<PendingFile> sheet = CreatePendingFile(path, error);
    if (!sheet)
        return Fail(error);

    // Our own one-line messages replace SFML's diagnostics.
    sf::err().rdbuf(nullptr);

    const std::vector<ScenePlacement> scene = MakeScene();
    std::vector<Frames> frames(kSideCount);
    bool drawn = true;
    for (int side = 0; side < kSideCount && drawn; ++side)
        drawn = DrawSnapshotsOf(static_cast<Side>(side), scene, frames[side], error);
    ReleaseFontCache();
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
    const Frames& sdl = frames[static_cast<int>(Side::kSDL)];
    for (int side = 1; side < kSideCount; ++side)
        for (int w = 0; w < kWorkloadCount; ++w) {
            const std::string name = static_cast<Side>(side) == Side::kSFML
                                         ? kWorkloadNames[w]
                                         : std::string(kWorkloadNames[w]) + ", " + SideName(static_cast<Side>(side));
            std::cout << DifferenceLine(name.c_str(), CompareFrames(sdl[w], frames[side][w])) << std::endl;
        }
    return 0;
}
