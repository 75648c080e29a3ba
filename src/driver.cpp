#include "driver.h"

#include "bench/alpha_sprites.h"
#include "bench/dynamic_text.h"
#include "bench/rotating_sprites.h"
#include "bench/sprites.h"
#include "bench/static_text.h"
#include "bench/workloads.h"
#include "progress.h"
#include "schedule.h"
#include "summary.h"

#include <unistd.h>

#include <iostream>

const std::vector<TestRow>& TestSequence()
{
    static const std::vector<TestRow> sequence = {
        {kWorkloadNames[0], "1/ Test : sprites", SpritesSDL, SpritesSFML},
        {kWorkloadNames[1], "2/ Test : alpha-blended sprites", AlphaSpritesSDL, AlphaSpritesSFML},
        {kWorkloadNames[2], "3/ Test : rotating sprites", RotatingSpritesSDL, RotatingSpritesSFML},
        {kWorkloadNames[3], "4/ Test : static text", StaticTextSDL, StaticTextSFML},
        {kWorkloadNames[4], "5/ Test : dynamic text", DynamicTextSDL, DynamicTextSFML},
    };
    return sequence;
}

std::string ComparisonLine(int sdlCount, int sfmlCount)
{
    if (sdlCount == 0)
        return "--> SFML cannot be compared: SDL displayed no frame";
    // 64-bit, so that no frame count can overflow the product.
    const long long figure = static_cast<long long>(sfmlCount) * 100 / sdlCount;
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

int RunBenchmark(const Options& options)
{
    ProgressOutput progress;
    progress.err = &std::cerr;
    progress.showLine = IsMeasurementMode(options) && isatty(STDERR_FILENO);
    progress.verbose = options.verbose;
    progress.budgetSeconds = options.seconds;

    ScheduleHooks hooks;
    hooks.beforeTrial = [&](const TrialStep& step) { ShowProgress(progress, step); };
    hooks.afterTrial = [&](const TrialStep& step, const TrialResult& result) { ShowTrial(progress, step, result); };
    if (!IsMeasurementMode(options)) {
        hooks.beforeMeasuredPair = [](int test) {
            std::cout << TestSequence()[static_cast<size_t>(test)].heading << std::endl;
        };
        hooks.afterMeasuredPair = [](int, const PairResult& pair) {
            WriteReport(std::cout, pair.sdl.frames, pair.sfml.frames);
        };
    }
    const Measurement measurement = RunSchedule(options, hooks);
    ClearProgress(progress);

    if (IsMeasurementMode(options))
        WriteMeasurementReport(std::cout, measurement, options);
    if (measurement.interrupted)
        return StatusForSignal(StopSignal());
    std::cout << "Press enter to exit..." << std::endl;
    if (!options.noWait) {
        ExitAtOnceOnStopSignal();
        WaitForEnter(std::cin);
    }
    return 0;
}
