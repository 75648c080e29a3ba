#pragma once

// Reading a JSON results document (what --json writes, and what the
// history keeps of each measurement) back into a test's figures: each
// ratio with its interval, each side's rates run by run and with its
// interval, and the machine's speed.

#include "analyse/change.h"
#include "analyse/count_change.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// The document's side keys in order, the first the baseline; files from
// before the sides were listed hold SDL and SFML.
std::vector<std::string> SideKeys(const nlohmann::ordered_json& document);

// A ratio of a test with the verdict its summary gives it.
struct SummaryRatio {
    SavedRatio ratio;
    std::string verdict;
};

// Each ratio of a test's summary in the document: from its comparisons, or
// from the one ratio of files from before them. runs is the test's, whose
// count less one gives the degrees of freedom of files from before they
// were kept.
std::vector<SummaryRatio> RatiosOfSummary(const nlohmann::ordered_json& document,
                                          const nlohmann::ordered_json& summary, int runs);

// Each side's rate with its interval, and the machine's speed, from a test's
// summary, into saved, whose rates name the sides; results from before the
// sides' intervals, or before the blit probe, have none.
void ReadTestSummary(const nlohmann::ordered_json& summary, SavedTest& saved);

// The test of that name in the document, as the history would give it back;
// nullopt when the document has no such test. Throws nlohmann's exceptions
// when the document lacks what a results file holds.
std::optional<SavedTest> SavedTestOf(const nlohmann::ordered_json& document, const std::string& test);

// The results file at path, read and checked to be a results file of this
// program holding repeated runs, not a sweep. Nullopt, with the reason in
// error, otherwise.
std::optional<nlohmann::ordered_json> ReadResultsFile(const std::string& path, std::string& error);

// The change of every test from the earlier results document to the later,
// with what makes them unlike. Throws nlohmann's exceptions when a document
// lacks what a results file holds.
// Whether the document holds a count of work (--count instructions) rather
// than timed runs.
bool IsCountDocument(const nlohmann::ordered_json& document);

// The change in every side's work per frame from the earlier count to the
// later, test by test and side by side (by key), with what makes them
// unlike. Throws nlohmann's exceptions when a document lacks what a count
// holds.
CountComparison CompareCountDocuments(const nlohmann::ordered_json& before, const std::string& beforePath,
                                      const nlohmann::ordered_json& after, const std::string& afterPath,
                                      double noisePercent);

MeasurementComparison CompareDocuments(const nlohmann::ordered_json& before, const std::string& beforePath,
                                       const nlohmann::ordered_json& after, const std::string& afterPath,
                                       double noisePercent);
