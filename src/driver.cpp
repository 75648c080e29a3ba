/*
 * Takes the program from its options to its exit status: the exports are checked, the environment
 * probed, a sweep or a schedule of trials run, and the outcome reported and exported. The test
 * table ties a test's name and heading to its SDL and SFML functions, and the rest of the code
 * refers to a test by its index there. Hooks connect the trials to the output: they show progress
 * while trials run and add to the one list of warnings that the exports later receive.
 */
#include "driver.h"

#include "bench/alpha_sprites.h"
#include "bench/dynamic_text.h"
#include "bench/rotating_sprites.h"
#include "bench/sprites.h"
#include "bench/static_text.h"
#include "bench/workloads.h"
#include "environment.h"
#include "export/files.h"
#include "progress.h"
#include "schedule.h"
#include "summary.h"
#include "sweep.h"
#include "warnings.h"

#include <unistd.h>

#include <iostream>
#include <sstream>

const std::vector<TestRow>& TestSequence()
{
    // Built on the first call and kept, so references from TestAt stay valid for the rest of the
    // run.
    static const std::vector<TestRow> sequence = {
        {kWorkloadNames[0], "1/ Test : sprites", SpritesSDL, SpritesSFML, true},
        {kWorkloadNames[1], "2/ Test : alpha-blended sprites", AlphaSpritesSDL, AlphaSpritesSFML, true},
        {kWorkloadNames[2], "3/ Test : rotating sprites", RotatingSpritesSDL, RotatingSpritesSFML, true},
        {kWorkloadNames[3], "4/ Test : static text", StaticTextSDL, StaticTextSFML, false},
        {kWorkloadNames[4], "5/ Test : dynamic text", DynamicTextSDL, DynamicTextSFML, false},
    };
    return sequence;
}

const TestRow& TestAt(int index)
{
    // There is no range check: the index must be from 0 to 4.
    return TestSequence()[static_cast<size_t>(index)];
}

std::string ComparisonLine(int sdlCount, int sfmlCount)
{
    if (sdlCount == 0)
        return "--> SFML cannot be compared: SDL displayed no frame";
    // 64-bit, so that no frame count can overflow the product.
    const long long figure = static_cast<long long>(sfmlCount) * 100 / sdlCount;
    // 1000 SFML frames against 300 of SDL's give 100000 / 300, shown as 333.
    return "--> SFML is " + std::to_string(figure) + "% faster than SDL";
}

void WriteReport(std::ostream& out, int sdlCount, int sfmlCount)
{
    out << "SDL  displayed " << sdlCount << " frames" << std::endl;
    out << "SFML displayed " << sfmlCount << " frames" << std::endl;
    out << ComparisonLine(sdlCount, sfmlCount) << std::endl;
    out << std::endl;
}

void WaitForEnter(std::istream& in)
{
    in.ignore(10000, '\n');
}

namespace {

// "warning: SFML's frames in sprites, run 2, came every 16.7 ms, ..."
std::string PacedFramesWarning(const TrialStep& step, int hertz)
{
    std::ostringstream text;
    text << "warning: " << SideName(step.side) << "'s frames in " << TestAt(step.test).name
         << (step.warmup ? ", warm-up " : ", run ") << step.run << ", came at the pace of a " << hertz
         << " Hz refresh: vertical sync seems to cap this side, and its figures say more about the display than "
            "the library";
    return text.str();
}

// The hooks every schedule shares: the progress line, the line per trial,
// and the warning after an SFML trial paced by a display's refresh.
ScheduleHooks TrialHooks(const Options& options, ProgressOutput& progress, std::vector<std::string>& warnings)
{
    // The hooks capture options, progress and warnings by reference, so all three must outlive the
    // schedule that calls them.
    ScheduleHooks hooks;
    hooks.beforeTrial = [&](const TrialStep& step) { ShowProgress(progress, step); };
    hooks.afterTrial = [&options, &progress, &warnings](const TrialStep& step, const TrialResult& result) {
        ShowTrial(progress, step, result);
        if (options.plain || step.side != Side::kSFML)
            return;
        if (const std::optional<int> hertz = PacedRefreshRate(result.frameMs)) {
            warnings.push_back(PacedFramesWarning(step, *hertz));
            ShowWarning(progress, warnings.back());
        }
    };
    return hooks;
}

}  // namespace

int RunBenchmark(const Options& options)
{
    // Ends before the export paths are prepared, so printing the environment involves no export.
    if (options.printEnvironment) {
        WriteEnvironment(std::cout, ProbeEnvironment());
        return 0;
    }
    // Before the probe, which makes an OpenGL context and so a hidden window.
    std::string error;
    const std::optional<std::vector<ExportTarget>> exports = PrepareExports(options, error);
    if (!exports) {
        std::cerr << "sdl-sfml-bench: " << error << std::endl;
        return 2;
    }
    // Stamped before the probe and the trials, so it marks the beginning of the run and not its
    // end.
    const std::string started = UtcTimestamp();
    const Environment environment = options.plain ? Environment() : ProbeEnvironment();
    // With an export on standard output the report and the prompt go nowhere.
    std::ostringstream nowhere;
    std::ostream& report = ExportsToStandardOutput(*exports) ? nowhere : std::cout;

    ProgressOutput progress;
    progress.err = &std::cerr;
    // Needs a terminal on standard error, and stays off for the plain benchmark, whose reports
    // come out between the tests.
    progress.showLine = (IsMeasurementMode(options) || options.sweep) && isatty(STDERR_FILENO);
    progress.verbose = options.verbose;
    progress.budgetSeconds = options.seconds;

    std::vector<std::string> warnings = options.plain ? std::vector<std::string>() : StartWarnings(environment);
    for (const std::string& warning : warnings)
        ShowWarning(progress, warning);

    // The start warnings are already in the list, so those from trials are appended behind them.
    ScheduleHooks hooks = TrialHooks(options, progress, warnings);
    Measurement measurement;
    Sweep sweep;
    if (options.sweep) {
        // Looking at the last chosen test is enough as long as the choice keeps the sequence's
        // order, where the text tests come after the sprite tests.
        if (options.testsGiven && !TestAt(options.tests.back()).spriteTest)
            ShowWarning(progress, "note: the sweep skips the text tests: their work does not depend on the sprites");
        sweep = RunSweep(options, hooks, [&](int, int sprites) {
            progress.context = "at " + std::to_string(sprites) + " sprites, ";
        });
        // Takes the progress line away before the report, so that the two do not share a line on
        // the terminal.
        ClearProgress(progress);
        WriteSweepReport(report, sweep);
    } else {
        if (!IsMeasurementMode(options)) {
            hooks.beforeMeasuredPair = [&](int test) {
                report << TestAt(test).heading << std::endl;
            };
            hooks.afterMeasuredPair = [&](int, const PairResult& pair) {
                WriteReport(report, pair.sdl.frames, pair.sfml.frames);
            };
        }
        measurement = RunSchedule(options, hooks);
        ClearProgress(progress);
        if (IsMeasurementMode(options))
            WriteMeasurementReport(report, measurement, options);
    }

    // Reached after an interruption too, so the exports are attempted with whatever had been
    // measured by then.
    const Results results{options, environment, warnings, measurement, options.sweep ? &sweep : nullptr, started};
    const bool exported = WriteExports(*exports, results, std::cout, std::cerr);
    // A stop signal decides the status even where an export failed, and it skips the prompt.
    if (measurement.interrupted || sweep.interrupted)
        return StatusForSignal(StopSignal());
    // The prompt would end up inside an export written to standard output, so such a run prints
    // none and does not wait for Enter.
    if (!ExportsToStandardOutput(*exports)) {
        std::cout << "Press enter to exit..." << std::endl;
        if (!options.noWait) {
            ExitAtOnceOnStopSignal();
            WaitForEnter(std::cin);
        }
    }
    return exported ? 0 : 1;
}
