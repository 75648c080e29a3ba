// sdl-sfml-snapshot [OUTPUT.png]
//
// Draws one frame of each benchmark workload through SDL 1.2, SFML and SDL2
// (the last in its runner), writes them side by side as one PNG contact
// sheet (default "snapshot.png"), and prints how much each workload's SFML
// frame, then each one's SDL2 frame, differs from its SDL 1.2 frame.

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
    Frames sdl, sfml, sdl2;
    const bool drawn = DrawSnapshotsSDL(scene, sdl, error) && DrawSnapshotsSFML(scene, sfml, error) &&
                       DrawSnapshotsSDL2(sdl2, error);
    ReleaseFontCache();
    if (!drawn) {
        DiscardPendingFile(*sheet);
        return Fail(error);
    }
    if (!SavePicture(ContactSheet({&sdl, &sfml, &sdl2}), sheet->temporary)) {
        DiscardPendingFile(*sheet);
        return Fail("cannot write " + path);
    }
    if (!CommitPendingFile(*sheet, error))
        return Fail(error);
    for (int w = 0; w < kWorkloadCount; ++w)
        std::cout << DifferenceLine(kWorkloadNames[w], CompareFrames(sdl[w], sfml[w])) << std::endl;
    for (int w = 0; w < kWorkloadCount; ++w)
        std::cout << DifferenceLine((std::string(kWorkloadNames[w]) + ", SDL2").c_str(), CompareFrames(sdl[w], sdl2[w]))
                  << std::endl;
    return 0;
}
