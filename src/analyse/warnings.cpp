/*
 * Tests plain values for conditions that weaken the figures and words each finding as one line of
 * text; nothing is printed here, and a check with nothing to say returns nullopt or an empty list.
 * Build and renderer are checked from the environment, pacing from one trial's frames, and drift
 * from the finished summary. What the libraries wrote on the error stream takes a separate path:
 * the caller keeps one list of messages, adds each trial's text to it, and has the notes built
 * from the list.
 */
#include "analyse/warnings.h"

#include "analyse/statistics.h"
#include "tables/libraries.h"
#include "tables/tests.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace {

// "a", "a and b", "a, b and c".
std::string ListedWithAnd(const std::vector<std::string>& items)
{
    // Needs at least one item, as front() of an empty list is undefined; both callers return early
    // when they have none.
    std::string listed = items.front();
    // With three items, the second is joined by a comma and the last by "and".
    for (size_t i = 1; i < items.size(); ++i)
        listed += (i + 1 == items.size() ? " and " : ", ") + items[i];
    return listed;
}

}  // namespace

std::optional<std::string> BuildWarning(bool optimised, bool sanitised, const std::string& buildType)
{
    // Tested first, so a build that is both unoptimised and sanitised gets this warning alone.
    if (!optimised)
        return "warning: built without optimisation (" + buildType +
               " build): the figures are not representative; build in Release";
    if (sanitised)
        return "warning: built with sanitisers: the figures are not representative; build in Release";
    return std::nullopt;
}

bool IsSoftwareRenderer(const std::string& renderer)
{
    std::string lower = renderer;
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Matched anywhere in the lower-cased text, so these names must be written in lower case, and
    // version details around them do no harm.
    for (const char* name : {"llvmpipe", "softpipe", "software rasterizer", "swrast"})
        if (lower.find(name) != std::string::npos)
            return true;
    return false;
}

std::optional<std::string> RendererWarning(const std::optional<std::string>& renderer, const std::vector<Side>& sides)
{
    if (!renderer || !IsSoftwareRenderer(*renderer))
        return std::nullopt;
    std::vector<std::string> names;
    for (const Side& side : sides)
        if (TraitsOf(side).throughOpenGl)
            names.push_back(side.name);
    // A software renderer affects no side that draws by other means, so without an OpenGL side
    // there is nothing to warn of.
    if (names.empty())
        return std::nullopt;
    return "warning: the OpenGL renderer is a software rasteriser (" + *renderer + "): the " + ListedWithAnd(names) +
           (names.size() == 1 ? " side measures" : " sides measure") + " the CPU, not a GPU";
}

std::vector<std::string> StartWarnings(const Environment& environment, const std::vector<Side>& sides)
{
    std::vector<std::string> warnings;
    for (const std::optional<std::string>& warning :
         {BuildWarning(environment.optimised, environment.sanitised, environment.buildType),
          RendererWarning(environment.glRenderer, sides)})
        if (warning)
            warnings.push_back(*warning);
    return warnings;
}

std::optional<int> PacedRefreshRate(const std::vector<double>& frameMs)
{
    if (frameMs.size() < 10)
        return std::nullopt;
    std::vector<double> sorted = frameMs;
    // The percentiles are read from sorted values; the copy leaves the caller's frames in the
    // order they were shown.
    std::sort(sorted.begin(), sorted.end());
    const double median = PercentileOfSorted(sorted, 50);
    const double spread = PercentileOfSorted(sorted, 75) - PercentileOfSorted(sorted, 25);
    // At a median of 16.67 ms the quartiles may lie at most 0.33 ms apart. Frames that vary more
    // are not taken as paced, however well their median fits a refresh rate.
    if (spread > 0.02 * median)
        return std::nullopt;
    // The accepted ranges do not overlap, so the order of the rates does not matter: 60 Hz takes
    // medians from about 16.17 to 17.17 ms, 75 Hz from about 12.93 to 13.73 ms.
    for (const int hertz : {60, 75, 120, 144})
        if (std::abs(median - 1000.0 / hertz) <= 0.03 * 1000.0 / hertz)
            return hertz;
    return std::nullopt;
}

std::optional<std::string> PacedFramesWarning(const TrialStep& step, const std::vector<double>& frameMs)
{
    // Vertical sync can pace only a side that presents through OpenGL.
    if (!TraitsOf(step.side).throughOpenGl)
        return std::nullopt;
    const std::optional<int> hertz = PacedRefreshRate(frameMs);
    if (!hertz)
        return std::nullopt;
    std::ostringstream text;
    text << "warning: " << step.side.name << "'s frames in " << step.test.name
         << (step.warmup ? ", warm-up " : ", run ") << step.run << ", came at the pace of a " << *hertz
         << " Hz refresh: vertical sync seems to cap this side, and its figures say more about the display than "
            "the library";
    return text.str();
}

std::optional<std::string> MachineDriftWarning(const MeasurementSummary& measurement)
{
    std::vector<std::string> tests;
    double largest = 0;
    for (const TestSummary& test : measurement.tests) {
        bool drifted = false;
        for (const Comparison& comparison : test.comparisons) {
            // Only the ratio of whole-trial rates is examined, not the one after start-up; a
            // comparison without variance components cannot show drift.
            const std::optional<VarianceComponents>& c = comparison.ratio.components;
            if (!c || c->pValue >= kDriftSignificance)
                continue;
            drifted = true;
            // Raised only by comparisons that passed the test above, so the figure in the warning
            // belongs to one of the tests it lists.
            largest = std::max(largest, c->varianceRatio);
        }
        // Added once per test, however many of its comparisons drifted.
        if (drifted)
            tests.push_back(test.test.name);
    }
    if (tests.empty())
        return std::nullopt;
    // The precision set below means two significant digits here, so a ratio of 4.13 is written as
    // 4.1.
    std::ostringstream text;
    text << "warning: the machine's speed changed during the measurement: in " << ListedWithAnd(tests)
         << ", blocks of consecutive runs differed up to " << std::setprecision(2) << largest
         << " times more than their runs explain (p < " << kDriftSignificance
         << "); their intervals are drawn from the blocks, and another measurement may find the machine in another state";
    return text.str();
}

std::vector<std::string> LibraryMessageLines(const std::string& written)
{
    std::vector<std::string> lines;
    std::istringstream in(written);
    for (std::string line; std::getline(in, line);) {
        // Trailing blanks and carriage returns are removed before comparing, so lines that differ
        // only in these count as one, and a line of nothing else becomes empty and is dropped.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(line);
    }
    return lines;
}

bool SaysSomethingFailed(const std::string& line)
{
    std::string lower = line;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Parts of words count: "fail" also finds "failed" and "failure".
    for (const char* word : {"fail", "error", "unable", "cannot", "can't", "could not", "couldn't"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

void CollectLibraryMessages(std::vector<LibraryMessage>& messages, const std::string& source,
                            const std::string& written)
{
    // Repeats within the text are already removed, so one call raises a message's count by at most
    // one. For the count to mean trials, a trial's whole text must be passed in a single call.
    for (std::string& line : LibraryMessageLines(written)) {
        const auto same = [&](const LibraryMessage& m) { return m.source == source && m.text == line; };
        const auto found = std::find_if(messages.begin(), messages.end(), same);
        if (found != messages.end())
            ++found->trials;
        else
            messages.push_back({source, std::move(line), 1});
    }
}

std::vector<std::string> LibraryMessageNotes(const std::vector<LibraryMessage>& messages)
{
    std::vector<std::string> notes;
    // The environment probe is not a trial, so its notes carry no count.
    for (const LibraryMessage& message : messages)
        notes.push_back("note: " + message.source + " wrote on the error stream" +
                        (message.source == kEnvironmentProbe
                             ? ": "
                             : " in " + std::to_string(message.trials) + (message.trials == 1 ? " trial: " : " trials: ")) +
                        message.text);
    return notes;
}
