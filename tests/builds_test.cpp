// Sides drawn through another build of their library (--sides sdl@FOLDER):
// sdl12-compat, Debian's SDL 1.2 over SDL2, as the real case; copies of the
// installed library in folders of the tests' own as builds the machine does
// not otherwise have; and folders that cannot serve.

#include "programs/snapshot.h"
#include "support.h"
#include "tables/builds.h"
#include "tables/descriptions.h"
#include "tables/side_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const std::string kCompatFolder = "/usr/lib/x86_64-linux-gnu/sdl12-compat";

std::string Resolved(const std::string& path)
{
    return fs::canonical(path).string();
}

// A folder of the test's own (made here, if it is not yet) holding copies of
// the system's libraries by their names as programs ask for them: each the
// file itself under its release's name ("libsfml-window.so.2.5.1") with a
// link to it, as a build installs them. Extra bytes after the end of the
// one named changed: the same code, another file.
std::string CopiesOfInstalled(const std::string& folder, const std::vector<std::string>& names,
                              const std::string& changed = "")
{
    fs::create_directories(folder);
    for (const std::string& name : names) {
        const fs::path file = fs::canonical("/usr/lib/x86_64-linux-gnu/" + name);
        fs::copy_file(file, fs::path(folder) / file.filename());
        fs::create_symlink(file.filename(), fs::path(folder) / name);
        if (name == changed)
            std::ofstream(fs::path(folder) / file.filename(), std::ios::app | std::ios::binary) << "another build";
    }
    return fs::canonical(folder).string();
}

// The file under that name made a library for another machine, which the
// dynamic linker passes over for the next one it finds: the system's.
void MakeForeign(const std::string& file)
{
    std::string bytes = ReadWholeFile(file);
    bytes[18] = static_cast<char>(183);  // e_machine: AArch64
    std::ofstream(fs::canonical(file), std::ios::binary | std::ios::trunc) << bytes;
}

const std::vector<std::string> kSfmlModules = {"libsfml-graphics.so.2.5", "libsfml-window.so.2.5",
                                               "libsfml-system.so.2.5"};
const std::vector<std::string> kAllegroAndAddons = {"liballegro.so.5.2", "liballegro_image.so.5.2",
                                                    "liballegro_font.so.5.2", "liballegro_ttf.so.5.2"};
const std::vector<std::string> kSdl2AndTtf = {"libSDL2-2.0.so.0", "libSDL2_ttf-2.0.so.0"};

// The names less the one given.
std::vector<std::string> Without(std::vector<std::string> names, const std::string& left)
{
    names.erase(std::remove(names.begin(), names.end(), left), names.end());
    return names;
}

}  // namespace

const char* const kAlone68 = "sdl12-compat 1.2.68";
const char* const kStack68 = "--stack sdl12-compat=1.2.68 sdl2-compat=2.32.54 libsdl3=3.2.10";

// The pixels of a side's frames against classic SDL's: the most any channel
// of any pixel differs by, and the share of the pixels that differ at all.
struct PixelDifference {
    int maxChannel;
    double share;
};
PixelDifference DifferenceOf(const Picture& classic, const Picture& other)
{
    int maxChannel = 0;
    size_t differing = 0;
    for (size_t i = 0; i < classic.rgb.size(); i += 3) {
        int pixel = 0;
        for (size_t c = i; c < i + 3; ++c)
            pixel = std::max(pixel, std::abs(classic.rgb[c] - other.rgb[c]));
        maxChannel = std::max(maxChannel, pixel);
        differing += pixel > 0;
    }
    return {maxChannel, static_cast<double>(differing) / (classic.rgb.size() / 3)};
}

// sdl12-compat draws each of the five scenes as classic SDL 1.2 does, over
// the system's SDL2 and over sdl2-compat and SDL3: the same pixels but for
// the rounding of the blitters beneath (measured here, the same for 1.2.60
// over SDL2 2.26, 1.2.68 over it, and 1.2.68 over sdl2-compat 2.32.54 and
// SDL3 3.2.10: in the alpha-blended sprites 20.5 % of the pixels differ, by
// 2 at most; in the rotating sprites 0.18 %, by 1; the rest not at all).
TEST(Builds, Sdl12CompatDrawsEachSceneAsClassicSdlDoes)
{
    using Bounds = std::array<PixelDifference, kWorkloadCount>;
    const struct {
        std::string folder;
        const char* name;
        Bounds bounds;
    } builds[] = {
        {kCompatFolder, "SDL 1.2.60 (sdl12-compat)", {{{0, 0.0}, {2, 0.25}, {1, 0.003}, {0, 0.0}, {0, 0.0}}}},
        {LibraryFolder(kAlone68), "SDL 1.2.68 (sdl12-compat)", {{{0, 0.0}, {2, 0.25}, {1, 0.003}, {0, 0.0}, {0, 0.0}}}},
        {LibraryFolder(kStack68), "SDL 1.2.68 (sdl12-compat over SDL2 2.32.54, SDL3 3.2.10)",
         {{{0, 0.0}, {2, 0.25}, {1, 0.003}, {0, 0.0}, {0, 0.0}}}},
    };
    std::string error;
    Frames classic;
    ASSERT_TRUE(DrawSnapshotsOf(*LibrarySide("sdl"), MakeScene(), classic, error)) << error;
    for (const auto& build : builds) {
        SCOPED_TRACE(build.folder);
        const std::optional<Side> found = AddBuildInFolder(*LibrarySide("sdl"), build.folder, error);
        ASSERT_TRUE(found) << error << " (scripts/setup.sh installs libsdl1.2-compat and builds the others)";
        std::vector<Side> identified = {*found};
        ASSERT_TRUE(IdentifyBuildSides(identified, error)) << error;
        const Side& compat = identified.front();
        EXPECT_EQ(compat.name, build.name);

        Frames drawn;
        // sdl12-compat leaves 720 bytes of SDL2's behind across the
        // snapshots' SDL_Quit calls, under the sanitizers' leak check, with
        // no frame of ours on their stacks. The same drawing code's leaks
        // are checked where classic SDL draws it; here the runner (which
        // takes this environment) leaves them to sdl12-compat.
        const char* options = std::getenv("ASAN_OPTIONS");
        const std::string before = options ? options : "";
        setenv("ASAN_OPTIONS", (before + (before.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        const bool snapped = DrawSnapshotsOf(compat, MakeScene(), drawn, error);
        if (options)
            setenv("ASAN_OPTIONS", before.c_str(), 1);
        else
            unsetenv("ASAN_OPTIONS");
        ASSERT_TRUE(snapped) << error;
        for (int w = 0; w < kWorkloadCount; ++w) {
            SCOPED_TRACE(kWorkloadNames[w]);
            ASSERT_EQ(classic[w].width, drawn[w].width);
            ASSERT_EQ(classic[w].rgb.size(), drawn[w].rgb.size());
            const PixelDifference difference = DifferenceOf(classic[w], drawn[w]);
            EXPECT_LE(difference.maxChannel, build.bounds[w].maxChannel);
            EXPECT_LE(difference.share, build.bounds[w].share);
            std::printf("%s, %s: max channel difference %d, %.4f%% of pixels differ\n", build.name,
                        kWorkloadNames[w], difference.maxChannel, difference.share * 100);
        }
    }
}

// A folder that cannot serve the side is one line and status 2, before
// anything is measured: run without a display, a build that loaded would
// go on to its trials and end well.
TEST(Builds, AFolderThatCannotServeTheSideIsOneLineAndStatusTwo)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    fs::create_directory("empty");
    fs::create_directory("broken");
    std::ofstream("broken/libSDL-1.2.so.0") << "not a library\n";
    fs::create_directory("a:b");
    fs::create_directory("caf\xe9");
    std::ofstream("caf\xe9/libSDL-1.2.so.0") << "not a library\n";
    fs::create_directory_symlink("caf\xe9", "to-cafe");
    fs::create_directory("del\x7fx");
    fs::create_directory("nl\nx");
    std::ofstream("nl\nx/libSDL-1.2.so.0") << "not a library\n";
    std::ofstream("a:b/libSDL-1.2.so.0") << "not a library\n";
    // A library built for another machine, which the dynamic linker passes
    // over for the next one it finds: the system's.
    {
        std::string bytes = ReadWholeFile(CopyOfInstalledSdl("foreign", false) + "/libSDL-1.2.so.0");
        bytes[18] = static_cast<char>(183);  // e_machine: AArch64
        std::ofstream("foreign/libSDL-1.2.so.0", std::ios::binary | std::ios::trunc) << bytes;
    }
    // sdl12-compat over sdl2-compat without the SDL3 beneath, and
    // sdl2-compat alone: the library that cannot find SDL3 is named.
    fs::create_directory("nosdl3");
    for (const fs::directory_entry& file : fs::directory_iterator(LibraryFolder(kStack68)))
        if (file.path().filename().string().rfind("libSDL3", 0) != 0)
            fs::copy(file.path(), fs::path("nosdl3") / file.path().filename(), fs::copy_options::copy_symlinks);
    const std::string sdl2Compat = LibraryFolder("--over libsdl3=3.2.10 sdl2-compat 2.32.54");
    // The stack with its SDL2 a dangling link, and without it: the
    // dynamic linker takes the system's SDL2, beneath which nothing loads
    // the folder's SDL3.
    fs::create_directory("dangling");
    fs::create_directory("nosdl2");
    for (const fs::directory_entry& file : fs::directory_iterator(LibraryFolder(kStack68)))
        for (const char* folder : {"dangling", "nosdl2"})
            if (file.path().filename().string().rfind("libSDL2-2.0.so.0", 0) != 0)
                fs::copy(file.path(), fs::path(folder) / file.path().filename(), fs::copy_options::copy_symlinks);
    fs::create_symlink("libSDL2-2.0.so.0.removed", "dangling/libSDL2-2.0.so.0");
    const std::string systemSdl2 = Resolved("/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0");
    // Libraries the runners of sides drawn only in runners cannot load.
    fs::create_directory("empty-libraries");
    std::ofstream("empty-libraries/libSDL3.so.0");
    std::ofstream("empty-libraries/libSDL2-2.0.so.0");
    fs::create_directory("empty-ttf");
    std::ofstream("empty-ttf/libSDL2_ttf-2.0.so.0");
    // Builds of SFML and Allegro missing a library built with theirs, with
    // one that cannot load, or with one for another machine.
    CopiesOfInstalled("sfml-nowindow", Without(kSfmlModules, "libsfml-window.so.2.5"));
    CopiesOfInstalled("allegro-nottf", Without(kAllegroAndAddons, "liballegro_ttf.so.5.2"));
    CopiesOfInstalled("sfml-brokenwindow", Without(kSfmlModules, "libsfml-window.so.2.5"));
    std::ofstream("sfml-brokenwindow/libsfml-window.so.2.5") << "not a library\n";
    CopiesOfInstalled("allegro-brokenttf", Without(kAllegroAndAddons, "liballegro_ttf.so.5.2"));
    std::ofstream("allegro-brokenttf/liballegro_ttf.so.5.2") << "not a library\n";
    MakeForeign(CopiesOfInstalled("sfml-foreignsystem", kSfmlModules) + "/libsfml-system.so.2.5");
    MakeForeign(CopiesOfInstalled("allegro-foreignfont", kAllegroAndAddons) + "/liballegro_font.so.5.2");
    MakeForeign(CopiesOfInstalled("allegro-foreign", kAllegroAndAddons) + "/liballegro.so.5.2");
    MakeForeign(CopiesOfInstalled("sdl2-foreignttf", kSdl2AndTtf) + "/libSDL2_ttf-2.0.so.0");
    const auto systemFile = [](const std::string& name) { return Resolved("/usr/lib/x86_64-linux-gnu/" + name); };
    // SFML 2.6's graphics module, whose window module is missing.
    fs::create_directory("sfml26-nowindow");
    std::ofstream("sfml26-nowindow/libsfml-graphics.so.2.6");
    std::ofstream("sfml26-nowindow/libsfml-system.so.2.6");
    const struct {
        std::string entry;
        std::string says;
        std::vector<std::string> environment = {};
    } cases[] = {
        {"sdl@dangling", "sdl@" + Resolved("dangling") + ": its runner loaded libSDL2-2.0.so.0 from " + systemSdl2 +
                             ", passing over " + Resolved("dangling") + "/libSDL2-2.0.so.0"},
        {"sdl@nosdl2", "sdl@" + Resolved("nosdl2") + ": nothing loaded its " + Resolved("nosdl2") +
                           "/libSDL3.so.0: the libSDL2-2.0.so.0 above it came from " + systemSdl2},
        {"sdl3", "sdl3: its libSDL3.so.0 cannot be used: error while loading shared libraries: " +
                     Resolved("empty-libraries") + "/libSDL3.so.0: file too short",
         {"LD_LIBRARY_PATH=" + Resolved("empty-libraries")}},
        {"sdl2", "sdl2: its libSDL2-2.0.so.0 cannot be used: error while loading shared libraries: " +
                     Resolved("empty-libraries") + "/libSDL2-2.0.so.0: file too short",
         {"LD_LIBRARY_PATH=" + Resolved("empty-libraries")}},
        {"sdl2", "sdl2: the libSDL2_ttf-2.0.so.0 beside its libSDL2-2.0.so.0 cannot be used: error while loading "
                 "shared libraries: " + Resolved("empty-ttf") + "/libSDL2_ttf-2.0.so.0: file too short",
         {"LD_LIBRARY_PATH=" + Resolved("empty-ttf")}},
        {"sdl@nosdl3", "sdl@" + Resolved("nosdl3") + ": the libSDL2-2.0.so.0 beneath its libSDL-1.2.so.0 (" +
                           Resolved("nosdl3") + "/libSDL2-2.0.so.0) finds no libSDL3.so.0: Failed loading SDL3 library"},
        {"sdl2@" + sdl2Compat, "sdl2@" + sdl2Compat + ": its libSDL2-2.0.so.0 finds no libSDL3.so.0: Failed loading SDL3"},
        {"sdl@/no/such/folder", "sdl@/no/such/folder: no such folder"},
        {"sdl@", "sdl@: no such folder"},
        {"sdl@empty", "sdl@empty: holds no libSDL-1.2.so.0"},
        {"sdl@broken/libSDL-1.2.so.0", "sdl@broken/libSDL-1.2.so.0: not a folder"},
        {"sdl@" + std::string(5000, 'x'), "sdl@" + std::string(5000, 'x') + ": File name too long"},
        {"sfml@broken", "sfml@broken: holds no libsfml-graphics.so.2.5"},
        {"allegro@broken", "allegro@broken: holds no liballegro.so.5.2"},
        {"sfml@sfml-nowindow", "sfml@sfml-nowindow: holds no libsfml-window.so.2.5"},
        {"allegro@allegro-nottf", "allegro@allegro-nottf: holds no liballegro_ttf.so.5.2"},
        {"sfml@sfml26-nowindow", "sfml@sfml26-nowindow: holds no libsfml-window.so.2.6"},
        {"sfml@sfml-brokenwindow", "sfml@" + Resolved("sfml-brokenwindow") +
                                       ": the libsfml-window.so.2.5 beneath its libsfml-graphics.so.2.5 cannot be used: "
                                       "error while loading shared libraries: " +
                                       Resolved("sfml-brokenwindow") + "/libsfml-window.so.2.5: file too short"},
        {"allegro@allegro-brokenttf", "allegro@" + Resolved("allegro-brokenttf") +
                                          ": the liballegro_ttf.so.5.2 beside its liballegro.so.5.2 cannot be used: "
                                          "error while loading shared libraries: " +
                                          Resolved("allegro-brokenttf") + "/liballegro_ttf.so.5.2: file too short"},
        {"sfml@sfml-foreignsystem", "sfml@" + Resolved("sfml-foreignsystem") +
                                        ": its runner loaded libsfml-system.so.2.5 from " +
                                        systemFile("libsfml-system.so.2.5") + ", passing over " +
                                        Resolved("sfml-foreignsystem") + "/libsfml-system.so.2.5"},
        {"allegro@allegro-foreignfont", "allegro@" + Resolved("allegro-foreignfont") +
                                            ": its runner loaded liballegro_font.so.5.2 from " +
                                            systemFile("liballegro_font.so.5.2") + ", passing over " +
                                            Resolved("allegro-foreignfont") + "/liballegro_font.so.5.2"},
        {"allegro@allegro-foreign", "allegro@" + Resolved("allegro-foreign") + ": its runner loaded liballegro.so.5.2 from " +
                                        systemFile("liballegro.so.5.2") + ", not from the folder"},
        {"sdl2@sdl2-foreignttf", "sdl2@" + Resolved("sdl2-foreignttf") +
                                     ": its runner loaded libSDL2_ttf-2.0.so.0 from " +
                                     systemFile("libSDL2_ttf-2.0.so.0") + ", passing over " +
                                     Resolved("sdl2-foreignttf") + "/libSDL2_ttf-2.0.so.0"},
        {"sdl@a:b", "cannot be searched for libraries"},
        {"sdl@nl\nx", "sdl@nl\\nx: a folder whose path holds a control character (a newline) cannot be named"},
        {"sdl@caf\xe9", "sdl@caf\\xe9: a folder whose path is not UTF-8 text cannot be named in the results"},
        {"sdl@del\x7fx", "sdl@del\\x7fx: a folder whose path holds a control character"},
        {"sdl@to-cafe", "sdl@to-cafe: the folder's path is not UTF-8 text, which cannot be named in the results"},
        {"sdl@broken", "its libSDL-1.2.so.0 cannot be used: error while loading shared libraries: " +
                           Resolved("broken") + "/libSDL-1.2.so.0: file too short"},
        // It lacks only a function that a trial's frames call.
        {"sdl@" INCOMPLETE_SDL_DIR, "its libSDL-1.2.so.0 cannot be used: symbol lookup error: "},
        {"sdl@" INCOMPLETE_SDL_DIR, "undefined symbol: SDL_Flip"},
        {"sdl@foreign", "sdl@" + Resolved("foreign") + ": its runner loaded libSDL-1.2.so.0 from " +
                            Resolved("/usr/lib/x86_64-linux-gnu/libSDL-1.2.so.0") + ", not from the folder"},
    };
    for (const auto& c : cases) {
        ProgramCall call;
        call.arguments = {"--sides", "sfml," + c.entry, "--tests", "static-text", "--seconds", "0.2", "--no-save",
                          "--no-wait"};
        call.environment = c.environment;
        call.environment.push_back("DISPLAY");
        const ProgramRun run = RunProgram(call);
        EXPECT_EQ(run.status, 2) << c.entry << "\n" << run.errors;
        EXPECT_EQ(run.output, "") << c.entry;
        const std::vector<std::string> lines = SplitLines(run.errors);
        ASSERT_EQ(lines.size(), 1u) << c.entry << "\n" << run.errors;
        EXPECT_EQ(lines[0].rfind("sdl-sfml-bench: --sides: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
}

// A folder whose modes keep this user out is there, and called unreadable,
// not missing: the folder itself, and one inside a folder it cannot search.
// As root, the program runs as nobody, whom the modes keep out.
TEST(Builds, AFolderAnotherUsersModesKeepOutIsCalledUnreadable)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    fs::create_directories("locked/inner");
    fs::create_directories("closed");
    fs::create_directories("unsearchable");
    fs::permissions(".", fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions("locked", fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions("closed", fs::perms::owner_all, fs::perm_options::replace);
    // Its names can be read, but not its files reached.
    fs::permissions("unsearchable", fs::perms::owner_all | fs::perms::others_read, fs::perm_options::replace);
    const bool root = geteuid() == 0;
    for (const std::string folder : {"closed", "locked/inner", "unsearchable"}) {
        ProgramCall call;
        const std::vector<std::string> arguments = {"--sides", "sdl,sdl@" + fs::absolute(folder).string(), "--env"};
        if (root) {
            call.program = "/usr/bin/setpriv";
            call.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", BENCH_PROGRAM};
        } else if (folder != "unsearchable") {
            fs::permissions(folder, fs::perms::none, fs::perm_options::replace);
        } else {
            fs::permissions(folder, fs::perms::owner_read, fs::perm_options::replace);
        }
        call.arguments.insert(call.arguments.end(), arguments.begin(), arguments.end());
        const ProgramRun run = RunProgram(call);
        EXPECT_EQ(run.status, 2) << folder << "\n" << run.errors;
        EXPECT_NE(run.errors.find(": unreadable by this user"), std::string::npos) << run.errors;
    }
    fs::permissions("locked", fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions("closed", fs::perms::owner_all, fs::perm_options::replace);
}

// A library loaded from a path that is not UTF-8 (the command line cannot
// check what the dynamic linker finds): the results and the history are
// written whole, the path's stray byte as U+FFFD.
TEST(Builds, ALibraryFromAPathThatIsNotUtf8IsWrittenWithTheByteReplaced)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    fs::create_directory("caf\xe9");
    for (const fs::directory_entry& file : fs::directory_iterator("/usr/lib/x86_64-linux-gnu"))
        if (file.path().filename().string().rfind("libSDL2-2.0.so", 0) == 0)
            fs::copy(file.path(), fs::path("caf\xe9") / file.path().filename(), fs::copy_options::copy_symlinks);
    ProgramCall call;
    call.arguments = {"--sides", "sdl,sdl2", "--tests", "static-text", "--seconds", "0.2", "--runs", "2",
                      "--json", "r.json", "--save", "h.db", "--no-wait"};
    call.environment = {"LD_LIBRARY_PATH=" + fs::absolute("caf\xe9").string()};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("r.json"));
    const std::string file = json["environment"]["libraries"]["sdl2"][0]["file"];
    EXPECT_NE(file.find("/caf\xef\xbf\xbd/libSDL2-2.0.so"), std::string::npos) << file;
}

// The system's own folder as a build: its SDL_gfx and SDL_ttf sit on SDL,
// not beneath it, and its SDL2 is not classic SDL's to load: no chain.
TEST(Builds, TheLibrariesOnASidesOwnAreNoPartOfItsChain)
{
    std::string error;
    const std::optional<Side> system = AddBuildInFolder(*LibrarySide("sdl"), "/usr/lib/x86_64-linux-gnu", error);
    ASSERT_TRUE(system) << error;
    std::vector<Side> sides = {*system};
    ASSERT_TRUE(IdentifyBuildSides(sides, error)) << error;
    EXPECT_EQ(sides[0].name, "SDL 1.2.15 (x86_64-linux-gnu)");
    EXPECT_TRUE(std::regex_match(sides[0].key, std::regex("sdl@1\\.2\\.15-[0-9a-f]{8}"))) << sides[0].key;
}

// A build of every side but SDL's, from copies of the system's libraries:
// each named by the version its library reports or its file's name
// carries and by the libraries of its build that its folder holds (SFML's
// modules beneath its graphics, Allegro's addons and SDL2_ttf beside
// theirs), and keyed by each one's bytes; the system's SDL2_ttf is not an
// SDL2 build's. Each draws its trials in its runner, and the plain side
// beside it is named by its version.
TEST(Builds, EverySidesBuildIsNamedAndKeyedByTheLibrariesOfItsFolder)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    CopiesOfInstalled("sfml-copy", kSfmlModules);
    CopiesOfInstalled("sfml-window-changed", kSfmlModules, "libsfml-window.so.2.5");
    CopiesOfInstalled("allegro-copy", kAllegroAndAddons);
    CopiesOfInstalled("sdl2-ttf", kSdl2AndTtf);
    CopiesOfInstalled("sdl2-alone", {"libSDL2-2.0.so.0"});
    const std::string h = "-[0-9a-f]{8}";
    const struct {
        std::string entry, name, key;
    } sides[] = {
        {"sfml", "SFML 2.5.1", "sfml"},
        {"sfml@sfml-copy", "SFML 2.5.1 (sfml-copy over sfml-window, sfml-system)",
         "sfml@2\\.5\\.1" + h + "\\+2\\.5\\.1" + h + "\\+2\\.5\\.1" + h},
        {"sfml@sfml-window-changed", "SFML 2.5.1 (sfml-window-changed over sfml-window, sfml-system)",
         "sfml@2\\.5\\.1" + h + "\\+2\\.5\\.1" + h + "\\+2\\.5\\.1" + h},
        {"sdl2", "SDL2 2.26.5", "sdl2"},
        {"sdl2@sdl2-ttf", "SDL2 2.26.5 (sdl2-ttf with SDL2_ttf 2.20.1)", "sdl2@2\\.26\\.5" + h + "\\+2\\.20\\.1" + h},
        {"sdl2@sdl2-alone", "SDL2 2.26.5 (sdl2-alone)", "sdl2@2\\.26\\.5" + h},
        {"allegro", "Allegro 5.2.8", "allegro"},
        {"allegro@allegro-copy", "Allegro 5.2.8 (allegro-copy with allegro_image, allegro_font, allegro_ttf)",
         "allegro@5\\.2\\.8" + h + "(\\+5\\.2\\.8" + h + "){3}"},
    };
    std::string list;
    for (const auto& side : sides)
        list += (list.empty() ? "" : ",") + side.entry;
    ProgramCall call;
    call.arguments = {"--sides", list, "--tests", "static-text", "--seconds", "0.2", "--no-save", "--verbose",
                      "--json", "r.json", "--no-wait"};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("r.json"));
    const nlohmann::json& measured = json["settings"]["sides"];
    ASSERT_EQ(measured.size(), std::size(sides)) << measured;
    for (size_t s = 0; s < std::size(sides); ++s) {
        SCOPED_TRACE(sides[s].entry);
        EXPECT_EQ(measured[s]["name"], sides[s].name);
        EXPECT_TRUE(std::regex_match(measured[s]["key"].get<std::string>(), std::regex(sides[s].key))) << measured[s];
    }
    for (const VerboseTrial& trial : VerboseTrials(run.errors))
        EXPECT_TRUE(trial.drew) << trial.side;
    EXPECT_EQ(VerboseTrials(run.errors).size(), std::size(sides)) << run.errors;
    // The changed window module alone tells the two SFML builds apart.
    const auto parts = [](const std::string& key) {
        std::vector<std::string> split;
        std::istringstream members(key);
        for (std::string member; std::getline(members, member, '+');)
            split.push_back(member);
        return split;
    };
    const std::vector<std::string> copy = parts(measured[1]["key"]), changed = parts(measured[2]["key"]);
    ASSERT_EQ(copy.size(), 3u);
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(copy[0], changed[0]);
    EXPECT_NE(copy[1], changed[1]);
    EXPECT_EQ(copy[2], changed[2]);
}

// Debian 13's SFML 2.6.2, Allegro 5.2.10, SDL2 2.32.4 with SDL2_ttf 2.24.0
// and SDL3 3.2.10 with SDL3_ttf 3.2.2, built from Debian's sources, each
// drawn as a build of its side and named by its release and its chain.
// Their sprites are pixel for pixel those of the side as the program finds
// it (measured here, the text too for all but SFML; SFML 2.6's text differs
// from 2.5's in 29 % of its pixels: its glyphs are laid out and rendered
// anew).
TEST(Builds, DebianThirteensLibrariesDrawAsBuildsOfTheirSides)
{
#ifdef BENCH_SANITIZED
    // SDL2 2.32 unloads libraries it loaded, and LeakSanitizer reports what
    // they kept as leaks of no module, past any suppression: the Release
    // suite draws these builds.
    GTEST_SKIP() << "a sanitised runner reports the unloaded libraries' allocations as leaks";
#endif
    const struct {
        const char* library;
        std::string folder;
        const char* name;
        bool sameText;
    } builds[] = {
        {"sfml", LibraryFolder("libsfml 2.6.2"), "SFML 2.6.2 (libsfml over sfml-window, sfml-system)", false},
        {"allegro", LibraryFolder("allegro5 5.2.10.1"),
         "Allegro 5.2.10 (allegro5 with allegro_image, allegro_font, allegro_ttf)", true},
        {"sdl2", LibraryFolder("--stack libsdl2-ttf=2.24.0 libsdl2=2.32.4"),
         "SDL2 2.32.4 (libsdl2-ttf with SDL2_ttf 2.24.0)", true},
        {"sdl3", LibraryFolder("--stack libsdl3-ttf=3.2.2 libsdl3=3.2.10"),
         "SDL3 3.2.10 (libsdl3-ttf with SDL3_ttf 3.2.2)", true},
    };
    for (const auto& build : builds) {
        SCOPED_TRACE(build.folder);
        std::string error;
        const std::optional<Side> found = AddBuildInFolder(*LibrarySide(build.library), build.folder, error);
        ASSERT_TRUE(found) << error << " (scripts/setup.sh builds it, before the program)";
        std::vector<Side> identified = {*found};
        ASSERT_TRUE(IdentifyBuildSides(identified, error)) << error;
        EXPECT_EQ(identified.front().name, build.name);
        Frames plain, drawn;
        ASSERT_TRUE(DrawSnapshotsOf(*LibrarySide(build.library), MakeScene(), plain, error)) << error;
        ASSERT_TRUE(DrawSnapshotsOf(identified.front(), MakeScene(), drawn, error)) << error;
        for (int w = 0; w < kWorkloadCount; ++w) {
            SCOPED_TRACE(kWorkloadNames[w]);
            ASSERT_EQ(plain[w].rgb.size(), drawn[w].rgb.size());
            const double share = DifferenceOf(plain[w], drawn[w]).share;
            const bool text = w == kStaticText || w == kDynamicText;
            if (!text || build.sameText)
                EXPECT_EQ(share, 0.0);
            else
                EXPECT_LT(share, 0.4);
        }
    }
}

// A folder of SFML 2.6 (a binary interface other than the 2.5 this program
// links) is drawn by the runner built for it, or refused in one line where
// the program was built without it; a folder of 2.5 by the side's own
// runner. What the folder holds says which: here files of those names.
TEST(Builds, AFolderOfSfml26IsDrawnByItsOwnRunnerOrRefused)
{
    ScopedWorkDir dir({});
    fs::create_directory("sfml26");
    for (const char* module : {"graphics", "window", "system"})
        std::ofstream("sfml26/libsfml-" + std::string(module) + ".so.2.6");
    CopiesOfInstalled("sfml25", kSfmlModules);
    std::string error;
    const std::optional<Side> sfml25 = AddBuildInFolder(*LibrarySide("sfml"), "sfml25", error);
    ASSERT_TRUE(sfml25) << error;
    EXPECT_EQ(fs::path(RunnerPath(*sfml25)).filename(), "sdl-sfml-side");
    const std::optional<Side> sfml26 = AddBuildInFolder(*LibrarySide("sfml"), "sfml26", error);
    if (fs::exists(fs::path(BENCH_PROGRAM).parent_path() / "sdl-sfml-sfml26")) {
        ASSERT_TRUE(sfml26) << error;
        EXPECT_EQ(fs::path(RunnerPath(*sfml26)).filename(), "sdl-sfml-sfml26");
        EXPECT_STREQ(LibraryFileName(*sfml26), "libsfml-graphics.so.2.6");
    } else {
        EXPECT_FALSE(sfml26);
        EXPECT_EQ(error, "sfml@sfml26: its libsfml-graphics.so.2.6 is drawn by sdl-sfml-sfml26, which this program "
                         "was built without, as no build of that SFML was found (scripts/library.sh makes one; then "
                         "build again)");
    }
}

// Every side this program draws, given by a folder of copies of the
// libraries its own process loaded, draws each scene pixel for pixel as
// the side does: its runner draws the side asked for, through the folder's
// copies, whatever the library (a side added to the registry is a case
// here).
TEST(Builds, EverySideDrawsThroughACopyOfItsLibrariesAsItselfPixelForPixel)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    for (const Side& side : BuiltSides()) {
        SCOPED_TRACE(side.key);
        std::string error;
        const std::optional<LoadedLibraries> libraries = LibrariesOfSide(side, error);
        ASSERT_TRUE(libraries) << error;
        const fs::path folder = "copy-" + side.key;
        fs::create_directory(folder);
        for (const LoadedLibrary& library : *libraries) {
            const fs::path file = library.file;
            fs::copy_file(file, folder / file.filename());
            if (file.filename() != library.name)
                fs::create_symlink(file.filename(), folder / library.name);
        }
        const std::optional<Side> found = AddBuildInFolder(side, folder.string(), error);
        ASSERT_TRUE(found) << error;
        std::vector<Side> identified = {*found};
        ASSERT_TRUE(IdentifyBuildSides(identified, error)) << error;
        EXPECT_EQ(identified.front().key.rfind(side.key + "@", 0), 0u) << identified.front().key;
        // Every library copied is keyed as the build's (GLFW beneath raylib,
        // SDL2_ttf beside SDL2), but SDL_gfx and SDL_ttf: they sit on SDL 1.2
        // and are none of its build's.
        const std::string& key = identified.front().key;
        const size_t sittingOn = side.key == "sdl" ? 2 : 0;
        EXPECT_EQ(static_cast<size_t>(std::count(key.begin(), key.end(), '+')), libraries->size() - 1 - sittingOn)
            << key;
        Frames plain, drawn;
        ASSERT_TRUE(DrawSnapshotsOf(side, MakeScene(), plain, error)) << error;
        ASSERT_TRUE(DrawSnapshotsOf(identified.front(), MakeScene(), drawn, error)) << error;
        for (int w = 0; w < kWorkloadCount; ++w) {
            SCOPED_TRACE(kWorkloadNames[w]);
            ASSERT_EQ(plain[w].width, drawn[w].width);
            ASSERT_EQ(plain[w].rgb.size(), drawn[w].rgb.size());
            EXPECT_EQ(DifferenceOf(plain[w], drawn[w]).share, 0.0);
        }
    }
}

// The plain library, a copy of it in a folder of the test's own and
// sdl12-compat, side by side: each build in a process of its own, named in
// the report by its version and folder (the plain library by its version),
// compared with the first side, and
// its library's file named in the environment as its own process mapped it.
// In the history each build is its own: a measurement of a changed copy
// takes no change line from the copy's measurement before it, and has one
// once its own build was measured before; --compare matches it too.
TEST(Builds, EachBuildIsASideOfItsOwnNamedKeyedAndComparedByItsBuild)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::string copy = CopyOfInstalledSdl("copy", false);
    const std::string changed = CopyOfInstalledSdl("changed", true);
    const auto measure = [](const std::string& sides, const std::string& name) {
        ProgramCall call;
        call.arguments = {"--sides", sides, "--tests", "static-text", "--runs", "2", "--seconds", "0.2",
                          "--save", "h.db", "--json", name + ".json", "--html", name + ".html", "--no-wait"};
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        EXPECT_EQ(run.status, 0) << sides << "\n" << run.errors;
        return run;
    };

    const ProgramRun first = measure("sdl,sdl@copy,sdl@" + kCompatFolder, "first");
    for (const char* line : {"SDL 1.2.15                displayed ", "SDL 1.2.15 (copy)         displayed ",
                             "SDL 1.2.60 (sdl12-compat) displayed ", "--> SDL 1.2.15 (copy) draws ",
                             "--> SDL 1.2.60 (sdl12-compat) draws ", "of SDL 1.2.15's frame rate"})
        EXPECT_NE(first.output.find(line), std::string::npos) << line << "\n" << first.output;
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("first.json"));
    const nlohmann::json& sides = json["settings"]["sides"];
    ASSERT_EQ(sides.size(), 3u) << sides;
    EXPECT_EQ(sides[0]["key"], "sdl");
    EXPECT_TRUE(std::regex_match(sides[1]["key"].get<std::string>(), std::regex("sdl@1\\.2\\.15-[0-9a-f]{8}")))
        << sides[1];
    EXPECT_TRUE(std::regex_match(sides[2]["key"].get<std::string>(), std::regex("sdl@1\\.2\\.60-[0-9a-f]{8}")))
        << sides[2];
    const nlohmann::json& libraries = json["environment"]["libraries"];
    const auto sdlFile = [&](const nlohmann::json& side) {
        return libraries[side["key"].get<std::string>()][0]["file"].get<std::string>();
    };
    EXPECT_EQ(sdlFile(sides[0]), Resolved("/usr/lib/x86_64-linux-gnu/libSDL-1.2.so.0"));
    EXPECT_EQ(sdlFile(sides[1]), copy + "/libSDL-1.2.so.0");
    EXPECT_EQ(sdlFile(sides[2]), Resolved(kCompatFolder + "/libSDL-1.2.so.0"));
    EXPECT_EQ(libraries[sides[2]["key"].get<std::string>()][0]["version"], "1.2.60");
    // SDL_gfx and SDL_ttf follow the build's libSDL into its process.
    EXPECT_EQ(libraries[sides[2]["key"].get<std::string>()][1]["name"], "libSDL_gfx.so.15");
    // --env and the page say the same, a line or row per library.
    ProgramCall env;
    env.arguments = {"--env", "--sides", "sdl,sdl@copy"};
    const ProgramRun described = RunProgram(env);
    EXPECT_EQ(described.status, 0) << described.errors;
    EXPECT_NE(described.output.find("\nlibrary " + sides[1]["key"].get<std::string>() + " libSDL-1.2.so.0: " + copy +
                                    "/libSDL-1.2.so.0 (1.2.15)\n"),
              std::string::npos)
        << described.output;
    EXPECT_NE(ReadWholeFile("first.html").find("<tr><th>library " + sides[2]["key"].get<std::string>() +
                                               " libSDL-1.2.so.0</th><td>" + Resolved(kCompatFolder + "/libSDL-1.2.so.0") +
                                               " (1.2.60)</td></tr>"),
              std::string::npos);

    const ProgramRun other = measure("sdl,sdl@changed", "other");
    // SDL itself, the same library in every measurement, has its change line.
    EXPECT_TRUE(std::regex_search(other.output, std::regex("\n      SDL 1\\.2\\.15 [0-9]"))) << other.output;
    EXPECT_EQ(other.output.find("      SDL 1.2.15 (changed) "), std::string::npos) << other.output;
    const ProgramRun again = measure("sdl,sdl@changed", "again");
    EXPECT_NE(again.output.find("      SDL 1.2.15 (changed) "), std::string::npos) << again.output;

    // Two results files compared later, with no build given: each build is
    // known by the name it was measured under.
    ProgramCall compare;
    compare.arguments = {"--compare", "other.json", "again.json"};
    const ProgramRun compared = RunProgram(compare);
    EXPECT_EQ(compared.status, 0) << compared.errors;
    EXPECT_NE(compared.output.find("      SDL 1.2.15 (changed) "), std::string::npos) << compared.output;
}

// sdl12-compat 1.2.68 over the system's SDL2, and the same file over
// sdl2-compat and SDL3 in one folder: two builds, each named and keyed by
// every library of its chain that its folder holds, each library its
// process mapped listed with its file and version; in the history each
// compares with its own earlier measurement only.
TEST(Builds, AStackAndItsTopLibraryAloneAreTwoBuildsAllTheWayDown)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::string alone = LibraryFolder(kAlone68), stack = LibraryFolder(kStack68);
    const auto measure = [](const std::string& sides, const std::string& name) {
        ProgramCall call;
        call.arguments = {"--sides", sides, "--tests", "static-text", "--runs", "2", "--seconds", "0.2",
                          "--save", "h.db", "--json", name + ".json", "--no-wait"};
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        EXPECT_EQ(run.status, 0) << sides << "\n" << run.errors;
        return run;
    };
    const ProgramRun both = measure("sdl,sdl@" + alone + ",sdl@" + stack, "both");
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("both.json"));
    const nlohmann::json& sides = json["settings"]["sides"];
    ASSERT_EQ(sides.size(), 3u) << sides;
    const std::string aloneKey = sides[1]["key"], stackKey = sides[2]["key"];
    EXPECT_TRUE(std::regex_match(aloneKey, std::regex("sdl@1\\.2\\.68-[0-9a-f]{8}"))) << aloneKey;
    EXPECT_TRUE(std::regex_match(stackKey, std::regex(aloneKey + "\\+2\\.32\\.54-[0-9a-f]{8}\\+3\\.2\\.10-[0-9a-f]{8}")))
        << stackKey;
    EXPECT_EQ(sides[2]["name"], "SDL 1.2.68 (sdl12-compat over SDL2 2.32.54, SDL3 3.2.10)");
    const nlohmann::json& libraries = json["environment"]["libraries"];
    const auto fileOf = [&](const std::string& key, const char* name) {
        for (const nlohmann::json& library : libraries[key])
            if (library["name"] == name)
                return library["file"].get<std::string>() + " " + library.value("version", "");
        return std::string("none");
    };
    EXPECT_EQ(fileOf(aloneKey, "libSDL2-2.0.so.0"), Resolved("/usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0") + " 2.26.5");
    EXPECT_EQ(fileOf(aloneKey, "libSDL3.so.0"), "none");
    EXPECT_EQ(fileOf(stackKey, "libSDL2-2.0.so.0"), Resolved(stack + "/libSDL2-2.0.so.0") + " 2.32.54");
    EXPECT_EQ(fileOf(stackKey, "libSDL3.so.0"), Resolved(stack + "/libSDL3.so.0") + " 3.2.10");
    EXPECT_EQ(fileOf("sdl", "libSDL2-2.0.so.0"), "none");

    // Measured apart: neither takes the other's figures as its own before.
    const std::string aloneLine = "      SDL 1.2.68 (sdl12-compat) ",
                      stackLine = "      SDL 1.2.68 (sdl12-compat over SDL2 2.32.54, SDL3 3.2.10) ";
    fs::remove("h.db");
    const ProgramRun first = measure("sdl,sdl@" + alone, "first");
    const ProgramRun second = measure("sdl,sdl@" + stack, "second");
    EXPECT_EQ(second.output.find(stackLine), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find(aloneLine), std::string::npos) << second.output;
    const ProgramRun third = measure("sdl,sdl@" + stack, "third");
    EXPECT_NE(third.output.find(stackLine), std::string::npos) << third.output;
    const ProgramRun fourth = measure("sdl,sdl@" + alone, "fourth");
    EXPECT_NE(fourth.output.find(aloneLine), std::string::npos) << fourth.output;
}

// An SDL2 game over sdl2-compat and SDL3: its build names SDL3 beneath, in
// its key and its libraries, and the renderer it draws through.
TEST(Builds, AnSdl2BuildOverSdl3NamesItsChainAndItsRenderer)
{
    const std::string stack = LibraryFolder("--stack sdl2-compat=2.32.54 libsdl3=3.2.10");
    ProgramCall env;
    env.arguments = {"--env", "--sides", "sdl2,sdl2@" + stack};
    const ProgramRun described = RunProgram(env);
    ASSERT_EQ(described.status, 0) << described.errors;
    const auto literal = [](const std::string& text) { return std::regex_replace(text, std::regex("[.+()]"), "\\$&"); };
    std::smatch key;
    ASSERT_TRUE(std::regex_search(described.output, key,
                                  std::regex("\nlibrary (sdl2@2\\.32\\.54-[0-9a-f]{8}\\+3\\.2\\.10-[0-9a-f]{8}) " +
                                             literal("libSDL3.so.0: " + Resolved(stack + "/libSDL3.so.0") + " (3.2.10)") +
                                             "\n")))
        << described.output;
    EXPECT_NE(described.output.find("\n" + key[1].str() + " sdl2_version: 2.32.54\n"), std::string::npos)
        << described.output;
    EXPECT_TRUE(std::regex_search(described.output, std::regex("\n" + literal(key[1].str()) + " sdl2_renderer: [a-z0-9]+\n")))
        << described.output;
    // The system's SDL2 keeps its own fields.
    EXPECT_NE(described.output.find("\nsdl2_version: 2.26.5\n"), std::string::npos) << described.output;
}

// The plain SDL2 side over another SDL2 (sdl2-compat over SDL3, as a later
// Debian swaps it in, here by the library path): the measurement after
// leaves SDL2 out of its change lines, and says so in the report and the
// JSON; SDL's line stays. Back over the same SDL2, it is compared again.
TEST(Builds, ThePlainSdl2SideOverAnotherSdl2IsNotComparedWithItsEarlierSelf)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    const std::string stack = LibraryFolder("--stack sdl2-compat=2.32.54 libsdl3=3.2.10");
    const auto measure = [](const std::vector<std::string>& environment) {
        ProgramCall call;
        call.arguments = {"--sides", "sdl,sdl2", "--tests", "static-text", "--runs", "2", "--seconds", "0.2",
                          "--save", "h.db", "--json", "r.json", "--no-wait"};
        call.environment = environment;
        call.input = Input::Closed;
        const ProgramRun run = RunProgram(call);
        EXPECT_EQ(run.status, 0) << run.errors;
        return std::make_pair(run.output, nlohmann::json::parse(ReadWholeFile("r.json")));
    };
    measure({});
    const auto [swapped, swappedJson] = measure({"LD_LIBRARY_PATH=" + stack});
    EXPECT_NE(swapped.find("\n      SDL2 drew through other libraries then: not compared\n"), std::string::npos) << swapped;
    EXPECT_NE(swapped.find("\n      SDL "), std::string::npos) << swapped;
    EXPECT_EQ(swapped.find("SDL2/SDL"), std::string::npos) << swapped;
    EXPECT_EQ(swappedJson["tests"][0]["summary"]["change"]["other_libraries"], nlohmann::json::array({"SDL2"}));
    const auto [again, againJson] = measure({"LD_LIBRARY_PATH=" + stack});
    EXPECT_EQ(again.find("drew through other libraries"), std::string::npos) << again;
    EXPECT_NE(again.find("\n      SDL2 "), std::string::npos) << again;
}

// A build whose process dies in its trial is a failed trial, 1 frame, as a
// test that could not be set up is on any side; the other trials keep
// their figures.
TEST(Builds, ABuildThatCrashesInItsTrialCountsOneFrame)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    CopyOfInstalledSdl("copy", false);
    bool crashed = false;
    ProgramCall call;
    call.arguments = {"--sides", "sfml,sdl@copy", "--tests", "static-text", "--runs", "2", "--seconds", "0.3",
                      "--no-save", "--verbose", "--no-wait"};
    call.input = Input::Closed;
    call.watch = [&crashed](const WatchedProgram& program) {
        if (crashed)
            return;
        for (const pid_t runner : RunnersOf(program.pid, " trial "))
            crashed = kill(runner, SIGSEGV) == 0;
    };
    const ProgramRun run = RunProgram(call);
    ASSERT_TRUE(crashed);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<VerboseTrial> trials = VerboseTrials(run.errors);
    ASSERT_EQ(trials.size(), 4u) << run.errors;
    int failed = 0;
    for (const VerboseTrial& trial : trials) {
        if (trial.side == "SDL 1.2.15 (copy)" && !trial.drew) {
            EXPECT_EQ(trial.frames, 1);
            ++failed;
        } else {
            EXPECT_TRUE(trial.drew) << trial.side;
        }
    }
    EXPECT_EQ(failed, 1) << run.errors;
}

namespace {

// Whether the process has a socket open: for a runner, its connection to
// the X server, which SDL_Init makes.
bool HasASocket(pid_t process)
{
    std::error_code ignored;
    for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", ignored))
        if (fs::read_symlink(fd.path(), ignored).string().rfind("socket:", 0) == 0)
            return true;
    return false;
}

}  // namespace

// SDL 1.2's own handler for a crash calls SDL_Quit, which waits on the X
// server (forever, when the crash came inside an Xlib call): a runner dies
// of the signal instead, at once, and the benchmark counts a failed trial.
// Its X server is stopped as it crashes, so that SDL_Quit would wait.
TEST(Builds, ARunnerDiesOfAFatalSignalAtOnce)
{
#ifdef BENCH_SANITIZED
    GTEST_SKIP() << "the sanitizers handle a crash themselves, to report it";
#endif
    ScopedWorkDir dir(InputFilesWithout(""));
    ScopedXvfb server(1024, 768);
    ProgramCall call;
    call.program = (fs::path(BENCH_PROGRAM).parent_path() / "sdl-sfml-side").string();
    call.arguments = {"sdl", "trial", "sprites", "10", "2000"};
    call.environment = {"DISPLAY=" + server.display()};
    call.input = Input::Closed;
    call.timeLimitSeconds = 15;
    std::optional<std::chrono::steady_clock::time_point> connected;
    bool sent = false;
    call.watch = [&](const WatchedProgram& program) {
        const auto now = std::chrono::steady_clock::now();
        if (!connected && HasASocket(program.pid))
            connected = now;
        // SDL_Init puts its handlers on as soon as it has connected.
        if (!sent && connected && now - *connected > std::chrono::milliseconds(300))
            sent = kill(server.pid(), SIGSTOP) == 0 && kill(program.pid, SIGSEGV) == 0;
    };
    const ProgramRun run = RunProgram(call);
    kill(server.pid(), SIGCONT);
    ASSERT_TRUE(sent);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, 128 + SIGSEGV);
}

// A runner that hangs (here, stopped) is killed past its trial's budget
// (by a minute; here three seconds): its trial counts 1 frame, and the
// benchmark goes on to the end.
TEST(Builds, ARunnerThatHangsIsKilledAndItsTrialCountsOneFrame)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    CopyOfInstalledSdl("copy", false);
    bool stopped = false;
    ProgramCall call;
    call.arguments = {"--sides", "sfml,sdl@copy", "--tests", "static-text", "--seconds", "0.2", "--no-save",
                      "--verbose", "--no-wait"};
    call.input = Input::Closed;
    // Its limit, a minute past the trial's budget, made three seconds.
    call.environment = {"SDL_SFML_BENCH_RUNNER_LIMIT_SECONDS=3"};
    call.timeLimitSeconds = 60;
    call.watch = [&stopped](const WatchedProgram& program) {
        for (const pid_t runner : RunnersOf(program.pid, " trial "))
            stopped = stopped || kill(runner, SIGSTOP) == 0;
    };
    const ProgramRun run = RunProgram(call);
    ASSERT_TRUE(stopped);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<VerboseTrial> trials = VerboseTrials(run.errors);
    ASSERT_EQ(trials.size(), 2u) << run.errors;
    for (const VerboseTrial& trial : trials) {
        const bool hung = trial.side == "SDL 1.2.15 (copy)";
        EXPECT_EQ(trial.drew, !hung) << trial.side;
        if (hung) {
            EXPECT_EQ(trial.frames, 1);
        }
    }
}

// A build's test that cannot be set up (an image missing) counts 1 frame,
// as on every side; its other tests draw.
TEST(Builds, ABuildsTestThatCannotBeSetUpCountsOneFrame)
{
    ScopedWorkDir dir(InputFilesWithout("image3.bmp"));
    CopyOfInstalledSdl("copy", false);
    ProgramCall call;
    call.arguments = {"--sides", "sdl@copy", "--tests", "sprites,static-text", "--seconds", "0.2", "--no-save",
                      "--verbose", "--no-wait"};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<VerboseTrial> trials = VerboseTrials(run.errors);
    ASSERT_EQ(trials.size(), 2u) << run.errors;
    EXPECT_EQ(trials[0].side, "SDL 1.2.15 (copy)");
    EXPECT_EQ(trials[0].frames, 1);
    EXPECT_FALSE(trials[0].drew);
    EXPECT_TRUE(trials[1].drew);
}

// A page drawn from the history alone has only the keys: a build is named
// from its key by its library, version and checksum.
TEST(Builds, AKeyNamesItsBuildWhereNoFileNamesIt)
{
    const struct {
        const char* key;
        const char* name;
    } cases[] = {
        {"sdl", "SDL"},
        {"allegro", "Allegro"},
        {"sdl@1.2.60-00c0ffee", "SDL 1.2.60 (build 00c0ffee)"},
        {"sdl@1.2.15-abcd1234-2", "SDL 1.2.15 (build abcd1234-2)"},
        {"sfml@0123abcd", "SFML (build 0123abcd)"},
        // A chain of libraries in the build's folder beneath its own.
        {"sdl@1.2.68-6af82f2b+2.32.54-faa6653b+3.2.10-671a985d", "SDL 1.2.68 (build 6af82f2b over 2.32.54, 3.2.10)"},
        {"sdl@1.2.68-6af82f2b+2.32.54-faa6653b-2", "SDL 1.2.68 (build 6af82f2b over 2.32.54)"},
        {"nothing@1.0-0123abcd", "nothing@1.0-0123abcd"},
        {"other", "other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOfKey(c.key), c.name) << c.key;
}

// A build read back from the history or a results file is a build of its
// own library, whichever library that is: its traits, and so how it runs
// and what the report says of it, are that library's.
TEST(Builds, ABuildReadBackKeepsItsLibrary)
{
    for (const Side& library : AllSides()) {
        const std::string key = library.key + "@1.0-0123abcd";
        const std::optional<Side> recorded = RecordedSide(key, NameOfKey(key));
        ASSERT_TRUE(recorded) << key;
        EXPECT_EQ(recorded->library, library.library) << key;
        EXPECT_STREQ(LibraryKey(*recorded), library.key.c_str()) << key;
        EXPECT_EQ(recorded->name, library.name + " 1.0 (build 0123abcd)") << key;
        EXPECT_EQ(recorded->key, key);
    }
}

// The build's folder is searched before the user's own library path: a
// path that holds another build of the library does not swap it in.
TEST(Builds, TheFolderIsSearchedBeforeTheUsersLibraryPath)
{
    ScopedWorkDir dir({});
    const std::string copy = CopyOfInstalledSdl("copy", false);
    ProgramCall call;
    call.arguments = {"--env", "--sides", "sfml,sdl@copy"};
    call.environment = {"LD_LIBRARY_PATH=" + kCompatFolder};
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find(" libSDL-1.2.so.0: " + copy + "/libSDL-1.2.so.0 (1.2.15)\n"), std::string::npos)
        << run.output;
}

// Two folders of one name holding the same bytes are two sides: the report
// tells them apart by their paths, and their keys, and so their results,
// stay apart.
TEST(Builds, TwoFoldersOfOneNameAndTheSameBytesAreTwoSides)
{
    ScopedWorkDir dir(InputFilesWithout(""));
    fs::create_directory("a");
    fs::create_directory("b");
    CopyOfInstalledSdl("a/copy", false);
    const std::string second = CopyOfInstalledSdl("b/copy", false);
    ProgramCall call;
    call.arguments = {"--sides", "sdl@a/copy,sdl@b/copy", "--tests", "static-text", "--seconds", "0.2", "--no-save",
                      "--json", "two.json", "--no-wait"};
    call.input = Input::Closed;
    const ProgramRun run = RunProgram(call);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = SplitLines(run.output);
    ASSERT_GE(lines.size(), 3u) << run.output;
    EXPECT_EQ(lines[1].rfind("SDL 1.2.15 (copy) ", 0), 0u) << run.output;
    EXPECT_EQ(lines[2].rfind("SDL 1.2.15 (" + second + ") displayed ", 0), 0u) << run.output;
    const nlohmann::json json = nlohmann::json::parse(ReadWholeFile("two.json"));
    const nlohmann::json& sides = json["settings"]["sides"];
    ASSERT_EQ(sides.size(), 2u);
    const std::string first = sides[0]["key"];
    EXPECT_EQ(sides[1]["key"], first + "-2");
    const nlohmann::json& trials = json["tests"][0]["runs"][0];
    for (size_t s = 0; s < 2; ++s) {
        const std::string frames = " displayed " + std::to_string(trials[sides[s]["key"].get<std::string>()]["frames"].get<int>()) + " frames";
        EXPECT_EQ(lines[s + 1].substr(lines[s + 1].size() - std::min(lines[s + 1].size(), frames.size())), frames);
    }
}
