/*
 * Checks the words and figures that the measurement modes print: the report, the progress and
 * per-trial lines, the notes on what libraries wrote, and the order in which the sides run. Trial
 * and Pair turn frame counts into made-up results, and Report sends them through Analyse and
 * WriteMeasurementReport into a string. Other tests call one formatting function with fields set
 * by hand. The expected texts are mostly compared whole, so a change of wording, rounding or
 * spacing in the printing code must be matched here.
 */
#include "analyse/warnings.h"
#include "driver/session.h"
#include "measure/schedule.h"
#include "report/measurement_report.h"
#include "report/progress.h"
#include "settings/options.h"
#include "support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Seconds is the sum of the frame times: 200 frames of 25 ms give 5 s. The count is not checked
// against the number of times, so Trial(7) has 7 frames and no frame times.
TrialResult Trial(int frames, std::vector<double> frameMs = {})
{
    TrialResult result;
    result.frames = frames;
    result.frameMs = std::move(frameMs);
    for (const double ms : result.frameMs)
        result.seconds += ms / 1000;
    return result;
}

// Both trials last 5 s: 200 SDL frames take 5000 / 200 = 25 ms each, 100 SFML frames 50 ms. With
// equal durations the ratio of the counts is also the ratio of the frame rates.
RunResult Pair(int run, int sdl, int sfml)
{
    RunResult pair;
    pair.run = run;
    pair.order = RunOrder(DefaultSides(), run);
    // Trials stand in the order of DefaultSides, SDL then SFML, even when pair.order puts SFML
    // first. Swapping them in even runs would credit each side with the other's frames.
    pair.trials = {Trial(sdl, std::vector<double>(static_cast<size_t>(sdl), 5000.0 / sdl)),
                   Trial(sfml, std::vector<double>(static_cast<size_t>(sfml), 5000.0 / sfml))};
    return pair;
}

std::string Report(Measurement measurement, int runsAskedFor)
{
    measurement.sides = DefaultSides();
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = runsAskedFor;
    std::ostringstream out;
    WriteMeasurementReport(out, Analyse(measurement, nullptr).measurement, settings);
    return out.str();
}

Comparison SfmlAgainstSdl(const std::vector<std::pair<double, double>>& rates)
{
    // A pair holds the baseline's rate first: {100, 300} means SFML ran at 300% of SDL.
    return {*LibrarySide("sfml"), *LibrarySide("sdl"), SummariseRateRatios(rates), RatioSummary(), std::nullopt};
}

TEST(MeasurementReport, KeepsTheSingleRunLinesAndAddsSpreadIntervalAndVerdict)
{
    Measurement measurement;
    // The ratios are 100/200, 100/190 and 100/210. A Student t interval over their logarithms,
    // 4.303 standard errors each way for three runs, gives the expected 44% to 57%. The same sum
    // on 1, 1.1 and 0.9 gives 78% to 128%, hence no verdict for static text. Frame times are
    // pooled over the runs, so the 190-frame run's 26.3 ms frames, the slowest of 600, set the
    // p99.
    measurement.tests.push_back({TestOf(kSprites), {Pair(1, 200, 100), Pair(2, 190, 100), Pair(3, 210, 100)}});
    measurement.tests.push_back({TestOf(kStaticText), {Pair(1, 1000, 1000), Pair(2, 1000, 1100), Pair(3, 1000, 900)}});
    EXPECT_EQ(Report(measurement, 3),
              "1/ Test : sprites\n"
              "SDL  displayed 200 frames (median of 3 runs, 190 to 210; frame 25.0 ms median, 26.3 ms p99)\n"
              "SFML displayed 100 frames (median of 3 runs, 100 to 100; frame 50.0 ms median, 50.0 ms p99)\n"
              "--> SFML draws 50% of SDL's frame rate (95% confidence 44% to 57%): SDL is 2.0 times as fast\n"
              "    SDL drew more frames\n"
              "    start-up: SDL 0.000 ms, SFML 0.000 ms (median per trial)\n"
              "    after start-up: SFML draws 50% of SDL's frame rate (95% confidence 44% to 57%): SDL is 2.0 times as "
              "fast\n"
              "\n"
              "4/ Test : static text\n"
              "SDL  displayed 1000 frames (median of 3 runs, 1000 to 1000; frame 5.00 ms median, 5.00 ms p99)\n"
              "SFML displayed 1000 frames (median of 3 runs, 900 to 1100; frame 5.00 ms median, 5.56 ms p99)\n"
              "--> SFML draws 100% of SDL's frame rate (95% confidence 78% to 128%)\n"
              "    no clear difference: the interval contains 100%\n"
              "    start-up: SDL 0.000 ms, SFML 0.000 ms (median per trial)\n"
              "    after start-up: SFML draws 100% of SDL's frame rate (95% confidence 78% to 128%)\n"
              "\n");
}

// A measurement to a goal that every test met says so first, and each
// test's last line gives the precision it reached.
TEST(MeasurementReport, APrecisionGoalMetByEveryTestSaysSo)
{
    Measurement measurement;
    measurement.sides = DefaultSides();
    for (const int test : {0, 3}) {
        TestRuns runs{TestSequence()[static_cast<size_t>(test)], {}};
        // SDL's count alternates between 201 and 200, so the ratio varies a little from run to
        // run. Ten identical runs would have no spread, and the precision line checked below needs
        // a width above zero.
        for (int run = 1; run <= 10; ++run)
            runs.runs.push_back(Pair(run, 200 + run % 2, 100));
        measurement.tests.push_back(runs);
    }
    measurement.wallSeconds = 12;
    PrecisionGoal goal;
    goal.percent = 5;
    MeasurementSettings settings = MeasurementSettingsOf(Options());
    settings.runs = 200;
    std::ostringstream out;
    WriteMeasurementReport(out, Analyse(measurement, nullptr, goal).measurement, settings);
    const std::string report = out.str();
    // With position 0, rfind can match at the start alone, so a result of 0 means that the report
    // opens with this sentence.
    EXPECT_EQ(report.rfind("Precision goal +-5% (each test stops within +-4.5%): every test met it, in 12 s.\n\n", 0),
              0u)
        << report;
    EXPECT_NE(report.find("    precision: +-0.6% (goal +-5%: met)\n"), std::string::npos) << report;
}

TEST(MeasurementReport, InterruptedReportSaysSoAndShowsTestsWithoutRuns)
{
    Measurement measurement;
    measurement.interrupted = true;
    // One run is enough for a ratio but has no spread to build an interval from. The next test has
    // an empty run list and must still be listed, not dropped from the report.
    measurement.tests.push_back({TestOf(kSprites), {Pair(1, 200, 100)}});
    measurement.tests.push_back({TestOf(kDynamicText), {}});
    EXPECT_EQ(Report(measurement, 5),
              "Interrupted: the figures below count only the runs that completed, of 5 asked for.\n"
              "\n"
              "1/ Test : sprites\n"
              "SDL  displayed 200 frames (median of 1 run, 200 to 200; frame 25.0 ms median, 25.0 ms p99)\n"
              "SFML displayed 100 frames (median of 1 run, 100 to 100; frame 50.0 ms median, 50.0 ms p99)\n"
              "--> SFML draws 50% of SDL's frame rate (no confidence interval): SDL is 2.0 times as fast\n"
              "    no verdict: an interval needs two runs in which SDL displayed frames\n"
              "    start-up: SDL 0.000 ms, SFML 0.000 ms (median per trial)\n"
              "    after start-up: SFML draws 50% of SDL's frame rate (no confidence interval): SDL is 2.0 times as "
              "fast\n"
              "\n"
              "5/ Test : dynamic text\n"
              "no run completed\n"
              "\n");
}

// The measurement modes' comparison reads right on its own, below 100% and
// above: what the figure is, and which side is faster only where the
// interval leaves out 100%.
TEST(MeasurementReport, TheComparisonSaysWhatItsFigureIsAndWhichSideIsFaster)
{
    // Percent and interval are set independently, which tests the wording apart from the
    // statistics. The factor is 100 / percent when SFML is slower and percent / 100 when it is
    // faster: 20% gives 5.0, 8% gives 12.5 shown as 12, 125% gives 1.25. At 0% no factor is named,
    // as 100 / 0 has no value.
    const struct {
        long long percent;
        std::pair<double, double> interval;
        const char* expected;
    } cases[] = {
        {20, {0.18, 0.22}, "SFML draws 20% of SDL's frame rate (95% confidence 18% to 22%): SDL is 5.0 times as fast"},
        {329, {3.0, 3.6}, "SFML draws 329% of SDL's frame rate (95% confidence 300% to 360%): SFML is 3.3 times as fast"},
        {125, {1.1, 1.4}, "SFML draws 125% of SDL's frame rate (95% confidence 110% to 140%): SFML is 1.25 times as fast"},
        {8, {0.07, 0.09}, "SFML draws 8% of SDL's frame rate (95% confidence 7% to 9%): SDL is 12 times as fast"},
        {103, {0.95, 1.1}, "SFML draws 103% of SDL's frame rate (95% confidence 95% to 110%)"},
        {0, {0, 0.01}, "SFML draws 0% of SDL's frame rate (95% confidence 0% to 1%)"},
        // A whole 100% names no faster side, though the interval leaves 100% out.
        {100, {1.002, 1.01}, "SFML draws 100% of SDL's frame rate (95% confidence 100% to 101%)"},
        {100, {0.99, 0.998}, "SFML draws 100% of SDL's frame rate (95% confidence 99% to 100%)"},
    };
    for (const auto& c : cases) {
        Comparison comparison;
        comparison.side = *LibrarySide("sfml");
        comparison.baseline = *LibrarySide("sdl");
        RatioSummary ratio;
        ratio.percent = c.percent;
        ratio.interval = c.interval;
        EXPECT_EQ(RateShareText(comparison, ratio), c.expected) << "the comparison's words";
    }
}

TEST(MeasurementReport, LinesForFailedAndUncomparableRuns)
{
    // Counts are median, lowest and highest. No frame times are set, so the line says "no frame
    // shown" in their place.
    SideSummary failed;
    failed.counts = {1, 1, 1};
    EXPECT_EQ(CountLine(*LibrarySide("sdl"), DefaultSides(), 2, failed), "SDL  displayed 1 frames (median of 2 runs, 1 to 1; no frame shown)");
    SideSummary even;
    // An even number of runs can have a half frame as its median. Times keep three significant
    // digits: 0.8249 becomes 0.825 and 123.4 becomes 123.
    even.counts = {189.5, 176, 201};
    even.frameTimes.frames = 10;
    even.frameTimes.medianMs = 0.8249;
    even.frameTimes.p99Ms = 123.4;
    EXPECT_EQ(CountLine(*LibrarySide("sfml"), DefaultSides(), 4, even),
              "SFML displayed 189.5 frames (median of 4 runs, 176 to 201; frame 0.825 ms median, 123 ms p99)");

    const Comparison none = SfmlAgainstSdl({{0, 10}, {0, 20}});
    EXPECT_EQ(RatioLine(none), "--> SFML cannot be compared: SDL displayed no frame");
    EXPECT_EQ(VerdictLine(none), "    no verdict: SDL displayed no frame in any run");
    // The first run's ratio is 0, which has no logarithm to build an interval from. The 50% is the
    // second run's 5 / 10 alone; averaging in the zero would give 25%.
    const Comparison zeroSfml = SfmlAgainstSdl({{10, 0}, {10, 5}});
    EXPECT_EQ(RatioLine(zeroSfml),
              "--> SFML draws 50% of SDL's frame rate (no confidence interval): SDL is 2.0 times as fast");
    EXPECT_EQ(VerdictLine(zeroSfml), "    no verdict: a run in which SFML displayed no frame");
    // Two runs make the t factor 12.7, so ratios of 3.0 and 3.1 give a wide interval, about 248%
    // to 376%. It still leaves out 100%, which is enough for a verdict.
    EXPECT_EQ(VerdictLine(SfmlAgainstSdl({{100, 300}, {100, 310}})), "    SFML drew more frames");
}

// Measuring to a goal: the time so far rather than left, and the widest
// interval named with its test, a test without an interval counting widest.
TEST(Progress, OpenEndedLinesNameTheWidestInterval)
{
    TrialStep step;
    step.run = 7;
    step.runCount = 200;
    step.test = TestOf(kSprites);
    step.side = *LibrarySide("sdl");
    // Times are rounded up to whole seconds: 64.2 becomes 65, or 1 min 5 s.
    EXPECT_EQ(OpenEndedProgressText(step, 64.2), "run 7 (at most 200): sprites, SDL; 1 min 5 s so far");
    using S = TestPrecisionState;
    // Entries match the tests passed below by position, and the second field is a half-width as a
    // fraction, 0.123 for 12.3%. The missing width wins from the middle and from first place, so
    // its position does not matter.
    const struct {
        std::vector<TestPrecision> precision;
        const char* text;
    } cases[] = {
        {{{S::kShort, 0.08, {}, 0}, {S::kShort, 0.123, {}, 0}, {S::kMet, 0.04, {}, 0}},
         "widest +-12.3% (alpha-sprites; goal +-5%); "},
        {{{S::kShort, 0.08, {}, 0}, {S::kShort, std::nullopt, {}, 0}, {S::kShort, 0.2, {}, 0}},
         "widest no interval (alpha-sprites; goal +-5%); "},
        {{{S::kShort, std::nullopt, {}, 0}, {S::kShort, 0.3, {}, 0}, {S::kShort, 0.2, {}, 0}},
         "widest no interval (sprites; goal +-5%); "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrecisionProgressText({TestOf(kSprites), TestOf(kAlphaSprites), TestOf(kStaticText)}, c.precision, 5), c.text);
}

TEST(Progress, LinesNameTheRunTestSideAndTimeLeft)
{
    TrialStep step;
    step.run = 2;
    step.runCount = 5;
    step.test = TestOf(kRotatingSprites);
    step.side = *LibrarySide("sfml");
    step.trialsDone = 10;
    step.trialCount = 50;
    EXPECT_EQ(ProgressText(step, 70.2), "run 2 of 5: rotating-sprites, SFML; about 1 min 11 s left");
    // Ten trials took 60 s, so 6 s each, and 40 of the 50 remain. The 5 s budget plays no part
    // once there are timed trials.
    EXPECT_DOUBLE_EQ(EstimateSecondsLeft(step, 60, 5), 40 * 6.0);
    step.trialsDone = 0;
    // With no trial done there is no average, so the estimate is the 5 s budget plus one second
    // for each of the 50 trials.
    EXPECT_DOUBLE_EQ(EstimateSecondsLeft(step, 0, 5), 50 * 6.0);

    step.warmup = true;
    step.runCount = 1;
    step.run = 1;
    // The median hides the slow first frame; a mean would be 60.4 ms.
    EXPECT_EQ(TrialLine(step, SummariseTrial(Trial(3, {100, 40.6, 40.6}))),
              "warm-up 1 of 1, rotating-sprites, SFML: 3 frames, median frame 40.6 ms");
    EXPECT_EQ(TrialLine(step, SummariseTrial(Trial(1))), "warm-up 1 of 1, rotating-sprites, SFML: 1 frames");
}

TEST(Progress, TheLineIsRewrittenInPlaceAndClearedBeforeATrialLine)
{
    std::ostringstream err;
    ProgressOutput output;
    output.err = &err;
    output.showLine = true;
    output.verbose = true;
    output.budgetSeconds = 1;
    TrialStep step;
    step.test = TestOf(kSprites);
    step.side = *LibrarySide("sdl");
    step.run = 1;
    step.runCount = 2;
    step.trialCount = 4;
    ShowProgress(output, step);
    ShowTrial(output, step, SummariseTrial(Trial(7)));
    ShowProgress(output, step);
    ClearProgress(output);
    // This second call finds no line to erase and writes nothing, so the expected text ends in one
    // "\r\033[K", not two.
    ClearProgress(output);
    EXPECT_EQ(err.str(),
              "\rrun 1 of 2: sprites, SDL; about 8 s left\033[K\r\033[K"
              "run 1 of 2, sprites, SDL: 7 frames\n"
              "\rrun 1 of 2: sprites, SDL; about 8 s left\033[K\r\033[K");

    std::ostringstream quiet;
    ProgressOutput off;
    off.err = &quiet;
    ShowProgress(off, step);
    ShowTrial(off, step, SummariseTrial(Trial(7)));
    ClearProgress(off);
    EXPECT_EQ(quiet.str(), "");
}

// What a library wrote during a trial: all of it when the trial failed to
// set up; otherwise only what says something failed, unless --verbose asks
// for every line; each distinct line once, the progress line cleared first.
TEST(Progress, LibraryMessagesShowAsTheTrialAndTheOptionsCallFor)
{
    // The repeated line and the blank last line tell the cases apart: a failed trial shows the
    // text exactly as written, while the other two cases drop both.
    const std::string written = "Setting vertical sync not supported\n"
                                "Failed to load font \"x.ttf\" (failed to create the font face)\n"
                                "Setting vertical sync not supported\n\n";
    const std::string failure = "Failed to load font \"x.ttf\" (failed to create the font face)\n";
    const struct {
        const char* what;
        bool failed, verbose;
        std::string expected;
    } cases[] = {
        {"a trial that drew", false, false, "\r\033[K" + failure},
        {"a trial that failed", true, false, "\r\033[K" + written},
        {"with --verbose",
         false,
         true,
         "\r\033[K    SFML wrote: Setting vertical sync not supported\n"
         "    SFML wrote: " + failure},
    };
    for (const auto& c : cases) {
        std::ostringstream err;
        ProgressOutput output;
        output.err = &err;
        output.verbose = c.verbose;
        output.showLine = true;
        // Marks a progress line as showing without drawing one, so err holds just what
        // ShowLibraryMessages writes, starting with the erase sequence.
        output.lineShown = true;
        ShowLibraryMessages(output, "SFML", c.failed, written);
        EXPECT_EQ(err.str(), c.expected) << c.what;
    }
}

// Each source's lines are kept once, with the trials that wrote them.
TEST(Warnings, LibraryMessagesAreKeptOnceEachWithTheirTrials)
{
    std::vector<LibraryMessage> messages;
    CollectLibraryMessages(messages, kEnvironmentProbe, "libGL: one\n");
    // One call stands for one trial: "vsync" written twice here counts once, and the next call
    // makes it 2 trials. The \r is stripped, and the same text from the probe stays a separate
    // note.
    CollectLibraryMessages(messages, "SFML", "libGL: one\r\nvsync\nvsync\n");
    CollectLibraryMessages(messages, "SFML", "vsync\n");
    CollectLibraryMessages(messages, "SDL", "");
    EXPECT_EQ(LibraryMessageNotes(messages),
              (std::vector<std::string>{"note: the environment probe wrote on the error stream: libGL: one",
                                        "note: SFML wrote on the error stream in 1 trial: libGL: one",
                                        "note: SFML wrote on the error stream in 2 trials: vsync"}));
    // The wording decides, not the source: the two libGL lines get different answers.
    for (const auto& [line, failed] : std::vector<std::pair<std::string, bool>>{
             {"Failed to load image \"image1.bmp\". Reason: Unable to open file", true},
             {"libGL: Can't open configuration file /etc/drirc", true},
             {"Impossible to create render texture (error)", true},
             {"Setting vertical sync not supported", false},
             {"libGL: MESA-LOADER: dlopen(swrast_dri.so)", false}})
        EXPECT_EQ(SaysSomethingFailed(line), failed) << line;
}

TEST(Schedule, SdlGoesFirstInOddRuns)
{
    // Alternating the order spreads any effect of going first over both sides. Run 1000 checks
    // that parity still decides far beyond the first runs.
    const std::vector<Side> sdlFirst = {*LibrarySide("sdl"), *LibrarySide("sfml")};
    const std::vector<Side> sfmlFirst = {*LibrarySide("sfml"), *LibrarySide("sdl")};
    EXPECT_EQ(RunOrder(DefaultSides(), 1), sdlFirst);
    EXPECT_EQ(RunOrder(DefaultSides(), 2), sfmlFirst);
    EXPECT_EQ(RunOrder(DefaultSides(), 3), sdlFirst);
    EXPECT_EQ(RunOrder(DefaultSides(), 1000), sfmlFirst);
}

}  // namespace
