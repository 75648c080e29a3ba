#pragma once

// Conditions that make the figures say less than they seem to, each as a
// rule on plain values and a one-line warning.

#include "analyse/analysis.h"
#include "measure/environment.h"
#include "measure/schedule.h"

#include <optional>
#include <string>
#include <vector>

// Built without optimisation, or with sanitisers: the figures are not
// representative. Nullopt when neither holds.
std::optional<std::string> BuildWarning(bool optimised, bool sanitised, const std::string& buildType);

// Mesa's llvmpipe or softpipe, or another software rasteriser.
bool IsSoftwareRenderer(const std::string& renderer);
// Where the renderer is one, names the sides given that draw through
// OpenGL: "... the SFML side measures the CPU, not a GPU", "... the SFML and
// Allegro sides measure ...". Nullopt where it is not, or no such side is
// measured.
std::optional<std::string> RendererWarning(const std::optional<std::string>& renderer, const std::vector<Side>& sides);

// The warnings that apply before the first test of the sides given.
std::vector<std::string> StartWarnings(const Environment& environment, const std::vector<Side>& sides);

// The refresh rate (60, 75, 120 or 144 Hz) whose interval the frames' median
// lies within 3 % of, with the middle half of the frames within 2 % of the
// median: a sign that vertical sync paces the frames. Needs ten frames.
std::optional<int> PacedRefreshRate(const std::vector<double>& frameMs);

// The warning after a trial of a side that presents through OpenGL whose
// frames came at the pace of a refresh rate (PacedRefreshRate): "warning:
// SFML's frames in sprites, run 2, came at the pace of a 60 Hz refresh:
// ..."; nullopt when they did not, and for any other side.
std::optional<std::string> PacedFramesWarning(const TrialStep& step, const std::vector<double>& frameMs);

// A measurement whose machine changed speed under it: in some test, blocks
// of consecutive runs differ more than their runs explain (p below
// kDriftSignificance on a ratio of rates). "warning: the machine's speed
// changed during the measurement: in sprites and static-text, blocks of
// consecutive runs differed up to 4.1 times more than their runs explain
// (p < 0.01); their intervals are drawn from the blocks, and another
// measurement may find the machine in another state"; nullopt otherwise.
constexpr double kDriftSignificance = 0.01;
std::optional<std::string> MachineDriftWarning(const MeasurementSummary& measurement);

// A line the libraries wrote on the error stream during the trials (or the
// environment probe), once per source and text, in the order first written,
// with the number of trials that wrote it.
struct LibraryMessage {
    std::string source;  // the side, "SFML", or kEnvironmentProbe
    std::string text;
    int trials = 0;
};
constexpr const char* kEnvironmentProbe = "the environment probe";

// The distinct lines of what a trial's side wrote, blank lines left out.
std::vector<std::string> LibraryMessageLines(const std::string& written);

// Whether a line says that something failed ("Failed to load font ..."):
// such a line reaches the user whatever the options.
bool SaysSomethingFailed(const std::string& line);

// Counts each of those lines once for the trial.
void CollectLibraryMessages(std::vector<LibraryMessage>& messages, const std::string& source,
                            const std::string& written);

// One note per message: "note: SFML wrote on the error stream in 12 trials:
// Setting vertical sync not supported"; "note: the environment probe wrote
// on the error stream: ...".
std::vector<std::string> LibraryMessageNotes(const std::vector<LibraryMessage>& messages);
