#include "driver/driver.h"

#include "driver/commands.h"
#include "driver/session.h"
#include "measure/count.h"
#include "sides/shared/stop.h"
#include "tables/builds.h"

#include <filesystem>
#include <iostream>

void WaitForEnter(std::istream& in)
{
    in.ignore(10000, '\n');
}

// Each build given by folder loads in its runner before any window opens,
// and is named and keyed by the build it is from there on; the export
// paths are checked before the probe (which makes an OpenGL context and so
// a hidden window), and Valgrind and a folder for callgrind's files are
// looked for before anything is counted or timed.
int RunBenchmark(Options options)
{
    const Command command = CommandOf(options);
    if (command == Command::kCopyHistory)
        return CopyHistoryCommand(options);
    std::string error;
    if (!IdentifyBuildSides(options.sides, error)) {
        // The runner was ended by the stop request: its library is not to blame.
        if (StopRequested()) {
            std::cerr << "sdl-sfml-bench: interrupted while the runners loaded the sides' libraries" << std::endl;
            return StatusForSignal(StopSignal());
        }
        return Refuse({}, "--sides: " + error);
    }
    if (command == Command::kPrintEnvironment)
        return PrintEnvironmentCommand(options);
    const std::optional<std::vector<ExportTarget>> exports = PrepareExports(ExportPathsOf(options), error);
    if (!exports)
        return Refuse({}, error);
    if (command == Command::kShowHistory)
        return ShowHistoryCommand(options, *exports);
    if (command == Command::kCompare)
        return CompareCommand(options, *exports);
    std::optional<CountTools> tools;
    if (options.countInstructions) {
        const std::optional<std::string> valgrind = FindProgram("valgrind");
        if (!valgrind)
            return Refuse(*exports, "--count: valgrind is not installed (on Debian: sudo apt install valgrind)");
        tools = CountTools{*valgrind, ""};
        const std::optional<std::string> folder = MakeCountFolder(error);
        if (!folder)
            return Refuse(*exports, "--count: " + error);
        std::filesystem::remove(*folder);
    }
    if (options.countXServer) {
        const std::optional<std::string> xvfb = FindProgram("Xvfb");
        if (!xvfb)
            return Refuse(*exports, "--count-x-server: Xvfb is not installed (on Debian: sudo apt install xvfb)");
        tools->xvfb = *xvfb;
    }
    if (command == Command::kCount)
        return CountCommand(options, *tools, *exports);
    return MeasureCommand(options, tools, *exports, LibraryTrials());
}
