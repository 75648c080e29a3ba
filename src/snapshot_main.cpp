// sdl-sfml-snapshot [OUTPUT.png]
//
// Draws one frame of each benchmark workload through SDL and through SFML,
// writes them side by side as one PNG contact sheet (default
// "snapshot.png"), and prints how much each pair of frames differs.

#include "bench/text_block.h"
#include "snapshot.h"

#include <cstdio>
#include <fstream>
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
    if (argc > 2 || (argc == 2 && !EndsWithPng(argv[1]))) {
        std::cerr << "usage: sdl-sfml-snapshot [OUTPUT.png]" << std::endl;
        return 2;
    }
    const std::string path = argc == 2 ? argv[1] : "snapshot.png";
    // Find out before drawing anything that the sheet can be written.
    if (!std::ofstream(path, std::ios::binary))
        return Fail("cannot write " + path);

    // Our own one-line messages replace SFML's diagnostics.
    sf::err().rdbuf(nullptr);

    const std::vector<ScenePlacement> scene = MakeScene();
    Frames sdl, sfml;
    std::string error;
    const bool drawn = DrawSnapshotsSDL(scene, sdl, error) && DrawSnapshotsSFML(scene, sfml, error);
    ReleaseFontCache();
    if (!drawn) {
        std::remove(path.c_str());
        return Fail(error);
    }
    if (!ContactSheet(sdl, sfml).saveToFile(path)) {
        std::remove(path.c_str());
        return Fail("cannot write " + path);
    }
    for (int w = 0; w < kWorkloadCount; ++w)
        std::cout << DifferenceLine(kWorkloadNames[w], CompareFrames(sdl[w], sfml[w])) << std::endl;
    return 0;
}
