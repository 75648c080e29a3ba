/*
 * Turns an already analysed count of callgrind instructions into text. Small formatters at the top
 * produce the amounts, signs and shares, and the line builders and writers below are put together
 * from them, so one change of format reaches each line that uses it. CountChangeLines serves three
 * uses: two counts compared, one build against another, and the change since an earlier count.
 * WriteCountReport walks the tests and reads the raw count and the analysed figures side by side
 * by index, so both must hold the same tests and sides in the same order. Nothing is measured here
 * and no state is kept between calls.
 */
#include "report/count_report.h"

#include "report/wording.h"
#include "tables/tests.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

// Expects zero or a positive amount: the unit and the number of decimals are both chosen by size,
// so SignedInstructionsText takes the sign off first.
std::string InstructionsText(double instructions)
{
    const bool millions = instructions >= 1e6;
    const double scaled = instructions / (millions ? 1e6 : 1e3);
    // The digits before the point decide how many follow it, five in all: 559240000 scales to
    // 559.24, whose log10 floors to 2, giving 3 integer digits and 2 decimals. Below 1 the count
    // is fixed at one digit, which also keeps log10 away from zero: 500 instructions read "0.5000
    // thousand".
    const int integerDigits = scaled >= 1 ? static_cast<int>(std::floor(std::log10(scaled))) + 1 : 1;
    std::ostringstream text;
    // The max keeps the precision from going negative once the scaled value has more than five
    // integer digits; such a value is written whole.
    text << std::fixed << std::setprecision(std::max(0, 5 - integerDigits)) << scaled
         << (millions ? " million" : " thousand");
    return text.str();
}

std::string FramesText(int frames)
{
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

std::string CountChangePercentText(double percent)
{
    // showpos puts a plus before zero as well, so no change reads "+0.00%".
    std::ostringstream text;
    text << std::showpos << std::fixed << std::setprecision(2) << percent << "%";
    return text.str();
}

// The match is exact, letter case included; whatever differs from these four spellings counts as
// the cache being in use.
bool ShaderCacheDisabled(const Count& count)
{
    // As Mesa reads its boolean variables.
    for (const char* yes : {"1", "true", "yes", "y"})
        if (count.shaderCacheDisabled == yes)
            return true;
    return false;
}

std::string XServerText(const Count& count)
{
    return count.xServerCounted ? "the X server's work for the same frames is counted too, each side in a private Xvfb "
                                  "under callgrind (the parts \"X server: ...\")"
                                : "the X server's work is not counted";
}

// Begins with its own "; " because WriteCountReport appends it straight after another clause, so
// the empty result leaves no stray punctuation. The costs come from the constants, which keeps the
// sentence in step when they change.
std::string CyclesText(const Count& count)
{
    if (!count.cyclesEstimated)
        return "";
    return "; cycles estimated from callgrind's cache simulation as " + std::to_string(kL1HitCycles) +
           " per first-level hit, " + std::to_string(kLastLevelHitCycles) + " per last-level hit and " +
           std::to_string(kRamAccessCycles) + " per access to RAM";
}

std::string ShareText(double share)
{
    // The share is a fraction of 1. A part of 0.004 rounds to 0 and reads "<1%", so that it can be
    // told from a part that did nothing, which reads "0%"; 0.006 already rounds up to "1%".
    const long long percent = std::llround(share * 100);
    return percent < 1 && share > 0 ? "<1%" : std::to_string(percent) + "%";
}

std::string SignedInstructionsText(double change)
{
    // Formatting the size instead of the signed value matters: -14903000 is not above 1e6, so
    // passed as it is it would come out in thousands and with the wrong number of decimals. Zero
    // gets a plus.
    return (change < 0 ? "-" : "+") + InstructionsText(std::fabs(change));
}

std::string PartName(const std::string& function, const std::string& library)
{
    // An empty function name marks a part that stands for a whole library.
    return function.empty() ? library : function + " (" + library + ")";
}

std::string PartChangeAmountText(const PartChange& change)
{
    // Without any earlier work there is nothing to take a percentage of, so the words stand in its
    // place and the absolute change is still given.
    return SignedInstructionsText(change.change) + " (" +
           (change.percent ? CountChangePercentText(*change.percent) : std::string("none before")) + ")";
}

namespace {

std::string PartChangeText(const PartChange& change)
{
    return PartName(change.function, change.library) + " " + PartChangeAmountText(change);
}

// "        libraries: libSDL-1.2 +15.003 million (+3.00%), ..." and a line
// per function that moved most, under the change they explain.
std::vector<std::string> MovedLines(const WorkMoved& moved)
{
    // Either list may be empty and then adds no line, so a side with nothing to explain adds
    // nothing under its change.
    std::vector<std::string> lines;
    std::string libraries;
    for (const PartChange& change : moved.libraries)
        libraries += (libraries.empty() ? "" : ", ") + PartChangeText(change);
    if (!libraries.empty())
        lines.push_back("        libraries: " + libraries);
    // Functions get a line each, unlike the libraries. The blank prefix is as wide as "
    // functions: ", so the names line up beneath the first one.
    for (size_t f = 0; f < moved.functions.size(); ++f)
        lines.push_back(std::string(f == 0 ? "        functions: " : "                   ") +
                        PartChangeText(moved.functions[f]));
    return lines;
}

// "own work: F (lib) 57%, ...": the first few parts with their shares.
std::string SharesText(const std::vector<WorkPart>& parts, size_t most)
{
    // Takes the parts in the order given and cuts after the first few without sorting, so the
    // caller must pass them with the largest first.
    std::string text;
    for (size_t p = 0; p < parts.size() && p < most; ++p)
        text += (p ? ", " : "") + PartName(parts[p].function, parts[p].library) + " " + ShareText(parts[p].share);
    return text;
}

// Where the side's work went: its largest libraries, and with verbose its
// costliest functions and entry points.
void WriteWhereTheWorkWent(std::ostream& out, const WorkFigures& work, size_t indent, bool verbose)
{
    // No libraries means that there is no breakdown to show, and the verbose lines are skipped
    // along with the short one.
    if (work.libraries.empty())
        return;
    // The margin is the width of the side's name column, so these lines begin under the text of
    // the side's own line.
    const std::string margin(indent, ' ');
    out << margin << "in " << SharesText(work.libraries, kReportedLibraries) << std::endl;
    if (!verbose)
        return;
    out << margin << "  own work: " << SharesText(work.functions, kReportedFunctions) << std::endl;
    if (!work.entryPoints.empty())
        out << margin << "  below: " << SharesText(work.entryPoints, kReportedFunctions) << std::endl;
}

// "left out, one-time work: frame 4 +117.23 million (libLLVM-15)", where
// frames were.
void WriteOneTimeWork(std::ostream& out, const std::vector<OneTimeWork>& oneTime, size_t indent)
{
    if (oneTime.empty())
        return;
    out << std::string(indent, ' ') << "left out, one-time work:";
    for (size_t f = 0; f < oneTime.size(); ++f)
        out << (f ? ", " : " ") << "frame " << oneTime[f].frame << " "
            << SignedInstructionsText(static_cast<double>(oneTime[f].instructions)) << " (" << oneTime[f].library << ")";
    out << std::endl;
}

// "estimated cycles in libSDL-1.2 97%, ...": the libraries that took most
// of the side's estimated cycles, where the caches were simulated.
void WriteWhereTheCyclesWent(std::ostream& out, const WorkFigures& work, size_t indent)
{
    // A copy, because the order and the shares are changed below while the caller's figures keep
    // their shares of instructions.
    std::vector<WorkPart> byCycles = work.libraries;
    double total = 0;
    for (const WorkPart& part : byCycles)
        total += static_cast<double>(part.cycles);
    // Leaving on a total of zero also protects the division below.
    if (byCycles.empty() || total <= 0)
        return;
    // The list arrives ordered for instructions and SharesText does not sort, so it is put in
    // order of cycles here. Stable, so that libraries with equal cycles keep their earlier order
    // and the output does not vary.
    std::stable_sort(byCycles.begin(), byCycles.end(),
                     [](const WorkPart& a, const WorkPart& b) { return a.cycles > b.cycles; });
    // Overwriting the share lets SharesText print cycles unchanged. The total covers the whole
    // list, not just the libraries printed: with cycles of 60, 20, 10 and 10 the three named read
    // 60%, 20% and 10%.
    for (WorkPart& part : byCycles)
        part.share = static_cast<double>(part.cycles) / total;
    out << std::string(indent, ' ') << "estimated cycles in " << SharesText(byCycles, kReportedLibraries) << std::endl;
}

std::string CountedFramesText(const SideCount& side)
{
    // Reads "5 frames counted, 1 left out"; the second half appears only when one-time work was
    // found.
    return FramesText(side.frames) + " counted" +
           (side.oneTime.empty() ? "" : ", " + std::to_string(side.oneTime.size()) + " left out");
}

}  // namespace

std::vector<std::string> CountChangeLines(const std::vector<CountChange>& sides, double noisePercent)
{
    // The width is taken over the sides of this one call, so names line up within a block but not
    // from one test to the next. DisplayWidth is used for measuring and Padded for filling, and
    // the two have to agree on what a column is.
    size_t width = 0;
    for (const CountChange& side : sides)
        width = std::max(width, DisplayWidth(side.side));
    std::vector<std::string> lines;
    for (const CountChange& side : sides) {
        // The verdict is read from side.changed and not worked out here; noisePercent only fills
        // in the wording, so it must be the threshold that the verdict was reached with.
        lines.push_back("      " + Padded(side.side, width) + " " +
                        InstructionsText(side.before) + " -> " + InstructionsText(side.after) +
                        " instructions per frame, " + CountChangePercentText(side.percent) + ": " +
                        (side.changed ? "changed" : "within noise (below " + FormatGoalPercent(noisePercent) + "%)"));
        // Cycles need both counts to have simulated the caches. Blanks take the place of the name
        // to keep the figures in one column. The percentage is worked out here: 200 million to 210
        // million is (1.05 - 1) * 100, "+5.00%".
        if (side.cyclesBefore && side.cyclesAfter)
            lines.push_back("      " + std::string(width, ' ') + " " + InstructionsText(*side.cyclesBefore) + " -> " +
                            InstructionsText(*side.cyclesAfter) + " estimated cycles per frame, " +
                            CountChangePercentText((*side.cyclesAfter / *side.cyclesBefore - 1) * 100));
        const std::vector<std::string> moved = MovedLines(side.moved);
        lines.insert(lines.end(), moved.begin(), moved.end());
    }
    return lines;
}

std::vector<std::string> CountComparisonLines(const CountComparison& comparison)
{
    // A count without a start time is named by its path alone, without empty brackets.
    const auto named = [](const std::string& path, const std::string& started) {
        return path + (started.empty() ? "" : " (" + WhenText(started) + ")");
    };
    std::vector<std::string> lines = {"Changes in work per frame from " +
                                      named(comparison.beforePath, comparison.beforeStarted) + " to " +
                                      named(comparison.afterPath, comparison.afterStarted)};
    for (const CountComparison::Test& test : comparison.tests) {
        // The blank line comes before each heading, which also sets the first test apart from the
        // title and leaves none at the end.
        lines.push_back("");
        lines.push_back(test.heading);
        const std::vector<std::string> changes = CountChangeLines(test.sides, comparison.noisePercent);
        lines.insert(lines.end(), changes.begin(), changes.end());
    }
    return lines;
}

void WriteCountReport(std::ostream& out, const Count& count, const std::vector<CountedTestFigures>& figures,
                      bool verbose, const CountChangesSince& changes, const MeasurementSummary* timed)
{
    if (timed)
        out << "Counted work, beside the times above" << std::endl << std::endl;
    if (count.interrupted)
        out << "Interrupted: the figures below hold only the counts that completed." << std::endl << std::endl;
    // Needs at least one side. The first is the baseline for each "-->" line below.
    const std::string first = count.sides.front().name;
    for (size_t t = 0; t < figures.size(); ++t) {
        const CountedTestFigures& test = figures[t];
        out << test.test.heading << std::endl;
        for (size_t s = 0; s < count.sides.size(); ++s) {
            // The raw count supplies the failure text, the number of frames and the one-time work;
            // the analysed figures supply the amounts. Both are indexed by the same t and s.
            const SideCount& raw = count.tests[t].sides[s];
            out << PaddedSideName(count.sides[s], count.sides) << " ";
            // Three outcomes: a figure, a count that was begun and failed, and a side that was not
            // reached, whose failure text stands alone as the whole explanation.
            if (test.sides[s].instructionsPerFrame)
                out << "does " << InstructionsText(*test.sides[s].instructionsPerFrame) << " instructions per frame"
                    << (test.sides[s].cyclesPerFrame
                            ? ", " + InstructionsText(*test.sides[s].cyclesPerFrame) + " estimated cycles"
                            : std::string())
                    << " (" << CountedFramesText(raw) << ")";
            else if (raw.reached)
                out << "could not be counted: " << raw.failure;
            else
                out << raw.failure;
            out << std::endl;
            // Name column plus the one space after it, so the details sit under "does".
            const size_t indent = DisplayWidth(PaddedSideName(count.sides[s], count.sides)) + 1;
            WriteWhereTheWorkWent(out, test.sides[s].work, indent, verbose);
            if (count.cyclesEstimated)
                WriteWhereTheCyclesWent(out, test.sides[s].work, indent);
            WriteOneTimeWork(out, raw.oneTime, indent);
        }
        // Starts at 1 because the first side is what the others are compared with.
        for (size_t s = 1; s < count.sides.size(); ++s) {
            const std::string name = count.sides[s].name;
            if (const std::optional<double> share = test.sides[s].shareOfFirst)
                out << "--> " << name << " does " << static_cast<long long>(std::lround(*share * 100)) << "% of "
                    << first << "'s work per frame"
                    << (test.sides[s].cyclesShareOfFirst
                            ? ", " + std::to_string(std::lround(*test.sides[s].cyclesShareOfFirst * 100)) +
                                  "% of its estimated cycles"
                            : std::string())
                    << std::endl;
            else
                out << "--> " << name << " cannot be compared: a count failed" << std::endl;
            // The same side's frame rate against the first side's, as the
            // runs above measured it: its frame's time is the inverse.
            const TestSummary* inTime = nullptr;
            if (timed)
                for (const TestSummary& summary : timed->tests)
                    if (summary.test == test.test)
                        inTime = &summary;
            // The timed comparisons leave out the first side, so side s is found at s - 1. The
            // size check covers a measurement with fewer sides than the count.
            const std::optional<long long> percent =
                inTime && s - 1 < inTime->comparisons.size() ? inTime->comparisons[s - 1].ratio.percent : std::nullopt;
            // Zero would divide by zero below. At 80% of the frame rate a frame takes 10000 / 80 =
            // 125% of the time. This line does not depend on the count, so it is printed even
            // where the comparison of work failed.
            if (percent && *percent > 0) {
                out << "    in time: " << name << " draws " << *percent << "% of " << first
                    << "'s frame rate, so its frame takes " << std::lround(10000.0 / *percent) << "% of " << first
                    << "'s time" << std::endl;
            }
        }
        if (!test.builds.empty()) {
            out << "    build against build:" << std::endl;
            std::vector<CountChange> builds;
            // The changes are copied so that the label can be replaced by "A against B:", which
            // CountChangeLines then prints and pads like an ordinary side name.
            for (const BuildAgainstBuild& build : test.builds) {
                builds.push_back(build.change);
                builds.back().side = count.sides[build.side].name + " against " +
                                     count.sides[build.against].name + ":";
            }
            for (const std::string& line : CountChangeLines(builds, changes.noisePercent))
                out << line << std::endl;
        }
        // Tests are matched by name, not by position, since the earlier comparison may hold others
        // or fewer. The threshold is the comparison's own here, while the builds above use the one
        // in changes.
        if (changes.comparison)
            for (const CountComparison::Test& compared : changes.comparison->tests)
                if (compared.name == test.test.name && !compared.sides.empty()) {
                    out << "    since " << WhenText(changes.started) << ":" << std::endl;
                    for (const std::string& line : CountChangeLines(compared.sides, changes.comparison->noisePercent))
                        out << line << std::endl;
                }
        out << std::endl;
    }
    // The closing paragraph is built from the constants and settings of the count, so that the
    // conditions can be read beside the figures. XServerText and CyclesText are fragments that
    // continue this sentence.
    out << "Instructions counted by callgrind in every thread of each side's process, over frames 1 to "
        << count.framesAsked << " after one uncounted frame (any with over " << FormatGoalPercent(kOneTimeWorkPercent)
        << "% more work than both frames beside it left out as one-time work), frame k drawn as at k/60 s, the sprites from one "
        << "fixed seed, the rasteriser on " << count.rasteriserThreads << " threads"
        << (ShaderCacheDisabled(count) ? " and no shader cache" : "") << "; " << XServerText(count) << CyclesText(count) << ". The count took " << FormatDuration(count.wallSeconds)
        << "." << std::endl
        << std::endl;
}
