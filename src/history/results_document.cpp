/*
 * Reads results documents and compares two of them, either as measurements of rates or as counts
 * of work. ReadResultsFile lets through only documents with the expected program name and
 * sections, and IsCountDocument tells which of the two comparisons fits. For rates, each test's
 * entry is first turned into the SavedTest that the history would return, so that files and
 * history share the same calculation of change; counts are compared side by side on their numbers.
 * Members a document must have are read with at(), which throws when they are missing, while those
 * that older documents lack go through Member or value() with a default. Differences in settings
 * or environment become warnings and do not stop a comparison.
 */
#include "history/results_document.h"

#include "history/side_libraries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <initializer_list>
#include <sstream>

using nlohmann::ordered_json;

namespace {

// The member at the path of keys, where each step is an object; else none.
const ordered_json* Member(const ordered_json& json, std::initializer_list<std::string> path)
{
    // The pointer walks inside the caller's document without copying, so what is returned is good
    // only as long as that document lives and is unchanged.
    const ordered_json* at = &json;
    for (const std::string& key : path) {
        // The check has to come before the step: reading a missing key of a const object with []
        // is undefined in this library.
        if (!at->is_object() || !at->contains(key))
            return nullptr;
        at = &(*at)[key];
    }
    return at;
}

// The object's member, where it is a number above 0; else none.
std::optional<double> PositiveNumber(const ordered_json* object, const char* key)
{
    // A null object gives none, so the result of Member can be passed straight in.
    const ordered_json* value = object ? Member(*object, {key}) : nullptr;
    // Written as not above 0 so that a value that compares with nothing, such as NaN, is refused
    // together with 0 and the negative ones.
    if (!value || !value->is_number() || !(value->get<double>() > 0))
        return std::nullopt;
    return value->get<double>();
}

// Side keys by the names the report gives them.
std::map<std::string, std::string> SideKeysByName(const ordered_json& document)
{
    // The map runs from name to key because a summary's comparisons name their sides as the report
    // does, while rates and ratios are kept by key.
    const ordered_json& settings = document.at("settings");
    std::map<std::string, std::string> keys;
    // A file from before the sides were listed holds the plain benchmark's.
    if (!settings.contains("sides")) {
        for (const Side& side : DefaultSides())
            keys[side.name] = side.key;
        return keys;
    }
    for (const ordered_json& side : settings.at("sides"))
        keys[side.at("name").get<std::string>()] = side.at("key").get<std::string>();
    return keys;
}

// A ratio of the JSON (percent, interval) between two sides.
SavedRatio SavedRatioOf(const std::string& side, const std::string& baseline, const ordered_json& ratio, int runs)
{
    SavedRatio saved;
    saved.side = side;
    saved.baseline = baseline;
    // A percent that is null in the document leaves the field as it starts.
    if (ratio.at("percent").is_number())
        saved.percent = ratio.at("percent").get<long long>();
    const ordered_json& interval = ratio.at("interval");
    // An interval that is not an object, such as null, means none was worked out, and the ratio is
    // kept without one.
    if (interval.is_object()) {
        saved.interval = std::make_pair(interval.at("low").get<double>(), interval.at("high").get<double>());
        // Where the degrees of freedom are not recorded they are one less than the runs compared:
        // the ratio's own comparable_runs if it has them, else the test's runs, so 10 runs give 9.
        saved.degreesOfFreedom = interval.value("degrees_of_freedom", ratio.value("comparable_runs", runs) - 1.0);
    }
    return saved;
}

// A test of the document, its entry in "tests", as the history would give
// it back.
SavedTest SavedTestOfEntry(const ordered_json& document, const ordered_json& entry)
{
    SavedTest saved;
    saved.measurementId = document.value("measurement_id", std::string());
    saved.started = document.value("started", std::string());
    // Every listed side gets its place first, in the document's order, even if no run holds it.
    // The loop over the runs fills only these places, and ReadTestSummary later looks up only
    // these sides.
    for (const std::string& key : SideKeys(document))
        saved.rates.push_back({key, {}});
    // A build given by folder is known by the name it was measured under.
    for (const auto& [name, key] : SideKeysByName(document))
        if (std::optional<Side> side = RecordedSide(key, name))
            saved.sides.push_back(std::move(*side));
    // A run's rate as the history keeps it: the frames shown over the
    // time to the last of them.
    for (const ordered_json& run : entry.at("runs"))
        for (auto& [key, rates] : saved.rates) {
            // A run without this side adds nothing to its list, so the sides' lists can differ in
            // length.
            if (!run.contains(key))
                continue;
            const ordered_json& trial = run.at(key);
            const double seconds = trial.at("seconds").get<double>();
            // 600 frame times over 5 seconds give 120, and a trial without time gives 0, the same
            // rule HistoryStore::LoadTest applies to stored trials.
            rates.push_back(seconds > 0 ? trial.at("frame_times_ms").size() / seconds : 0);
        }
    const ordered_json& summary = entry.at("summary");
    // The summary's own number of runs comes first; without it, the entries under "runs" are
    // counted.
    const int runs = summary.value("runs", static_cast<int>(entry.at("runs").size()));
    for (SummaryRatio& ratio : RatiosOfSummary(document, summary, runs))
        saved.ratios.push_back(std::move(ratio.ratio));
    // Needs the sides already in saved.rates, since it reads the interval of those only.
    ReadTestSummary(summary, saved);
    return saved;
}

}  // namespace

// The order is part of the result: RatiosOfSummary takes the first key as the baseline when a
// summary holds a single ratio.
std::vector<std::string> SideKeys(const ordered_json& document)
{
    const ordered_json& settings = document.at("settings");
    std::vector<std::string> keys;
    if (!settings.contains("sides")) {
        for (const Side& side : DefaultSides())
            keys.push_back(side.key);
        return keys;
    }
    for (const ordered_json& side : settings.at("sides"))
        keys.push_back(side.at("key").get<std::string>());
    return keys;
}

// Handles both shapes of summary: a list of comparisons that name their sides, and a single ratio
// that does not. A summary with neither gives an empty list.
std::vector<SummaryRatio> RatiosOfSummary(const ordered_json& document, const ordered_json& summary, int runs)
{
    std::vector<SummaryRatio> ratios;
    if (summary.contains("comparisons")) {
        // Looked up once for the whole list, since each comparison needs two of the keys.
        const std::map<std::string, std::string> keys = SideKeysByName(document);
        for (const ordered_json& comparison : summary.at("comparisons"))
            ratios.push_back({SavedRatioOf(keys.at(comparison.at("side").get<std::string>()),
                                           keys.at(comparison.at("baseline").get<std::string>()),
                                           comparison.at("ratio"), runs),
                              comparison.at("verdict").get<std::string>()});
    } else if (const std::vector<std::string> sides = SideKeys(document); summary.contains("ratio") && sides.size() > 1) {
        // The single ratio is that of the second side against the first, so sides listed as a, b
        // give b with the baseline a. With fewer than two sides there is nothing to compare, and
        // the branch is not taken.
        ratios.push_back({SavedRatioOf(sides.at(1), sides.at(0), summary.at("ratio"), runs),
                          summary.value("verdict", std::string())});
    }
    return ratios;
}

// Adds to saved what the summary holds and leaves the rest alone. A summary that is null or failed
// to parse is accepted and adds nothing, which HistoryStore::LoadTest relies on.
void ReadTestSummary(const ordered_json& summary, SavedTest& saved)
{
    for (const auto& [side, runs] : saved.rates) {
        const ordered_json* rate = Member(summary, {side, "rate"});
        const ordered_json* interval = Member(summary, {side, "rate", "interval"});
        const std::optional<double> fps = PositiveNumber(rate, "fps");
        const std::optional<double> low = PositiveNumber(interval, "low");
        const std::optional<double> high = PositiveNumber(interval, "high");
        const std::optional<double> degreesOfFreedom = PositiveNumber(interval, "degrees_of_freedom");
        // All four numbers or nothing: an interval without its rate or its degrees of freedom is
        // of no use to a later calculation, so one missing or not above 0 drops the side's entry.
        if (fps && low && high && degreesOfFreedom)
            saved.rateIntervals[side] = {*fps, {*low, *high}, *degreesOfFreedom};
    }
    const ordered_json* probes = Member(summary, {"blit_probe_ms"});
    if (!probes || !probes->is_object())
        return;
    for (const auto& probe : probes->items()) {
        const std::string& cpu = probe.key();
        // Keys become integers below, and std::stoi throws on text without digits or on a number
        // too large. At most four digits rules out both: "12" is read as 12, while "cpu0" and
        // "12345" are skipped.
        const bool isCpuNumber =
            !cpu.empty() && cpu.size() <= 4 && cpu.find_first_not_of("0123456789") == std::string::npos;
        if (isCpuNumber && probe.value().is_number())
            saved.blitProbeMs[std::stoi(cpu)] = probe.value().get<double>();
    }
}

std::optional<SavedTest> SavedTestOf(const ordered_json& document, const std::string& test)
{
    // The first entry with the name is used; an entry without a name throws.
    for (const ordered_json& entry : document.at("tests"))
        if (entry.at("name").get<std::string>() == test)
            return SavedTestOfEntry(document, entry);
    return std::nullopt;
}

std::optional<ordered_json> ReadResultsFile(const std::string& path, std::string& error)
{
    // The checks run from the file to its content, and each failure sets its own message:
    // unreadable, not JSON, not this program's results, or a sweep.
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // Parsing without exceptions marks a broken document as discarded, which is checked next,
    // before any member is asked for.
    ordered_json document = ordered_json::parse(text.str(), nullptr, false);
    if (document.is_discarded()) {
        error = path + " is not JSON";
        return std::nullopt;
    }
    const ordered_json* name = Member(document, {"program", "name"});
    // The two sections are checked here because the comparisons read "settings" and "tests" with
    // at().
    if (!name || *name != "sdl-sfml-bench" || !Member(document, {"settings"}) || !Member(document, {"tests"})) {
        error = path + " is not a results file of sdl-sfml-bench";
        return std::nullopt;
    }
    // A document that does not say whether it is a sweep is taken as not being one.
    if (document["settings"].value("sweep", false)) {
        error = path + " holds a sweep: only measurements of runs are compared";
        return std::nullopt;
    }
    return document;
}

namespace {

// The keys whose values differ between two objects, in the first's order
// and then the second's; or among the keys given.
std::string DifferingKeys(const ordered_json& first, const ordered_json& second,
                          const std::vector<std::string>& among = {})
{
    // With no keys given, the union of both objects' keys is compared, so that a key only one of
    // them has is noticed too.
    std::vector<std::string> keys = among;
    if (keys.empty()) {
        for (const auto& item : first.items())
            keys.push_back(item.key());
        for (const auto& item : second.items())
            if (!first.contains(item.key()))
                keys.push_back(item.key());
    }
    std::string differing;
    for (const std::string& key : keys) {
        if (key == "warnings")  // what the program warned of, not what it ran on
            continue;
        // A key missing from both counts as equal, and one missing from a single object as
        // different. The result is a list ready for a message, such as "sprites, frames", or empty
        // when nothing differs.
        const ordered_json* a = Member(first, {key});
        const ordered_json* b = Member(second, {key});
        if ((a == nullptr) != (b == nullptr) || (a && *a != *b))
            differing += (differing.empty() ? "" : ", ") + key;
    }
    return differing;
}

MeasurementComparison::Measurement MeasurementOf(const ordered_json& document, const std::string& path)
{
    // The path comes from the caller; an id or a start time that the document lacks becomes an
    // empty text.
    return {path, document.value("measurement_id", std::string()), document.value("started", std::string())};
}

// Where a side's work went, as a count's document holds it; empty for a
// count written before it held that.
WorkFigures WorkFiguresOfJson(const ordered_json* breakdown)
{
    WorkFigures work;
    if (!breakdown || !breakdown->is_object())
        return work;
    // One reader for both lists. They differ in where the library's name is, under "library" for a
    // function and under "name" for a library, and only functions have a function name to read.
    const auto parts = [](const ordered_json& list, bool functions) {
        std::vector<WorkPart> read;
        for (const ordered_json& entry : list) {
            WorkPart& part = read.emplace_back();
            part.library = entry.value(functions ? "library" : "name", std::string());
            part.function = functions ? entry.value("function", std::string()) : "";
            part.perFrame = entry.value("instructions_per_frame", 0.0);
            part.share = entry.value("share", 0.0);
        }
        return read;
    };
    // A list that is missing is read as empty, so a breakdown with just one of them still gives
    // that one.
    work.libraries = parts(breakdown->value("libraries", ordered_json::array()), false);
    work.functions = parts(breakdown->value("functions", ordered_json::array()), true);
    return work;
}

// Two counts made in other ways are compared on their instructions all the
// same, but not without a word: one that averaged its one-time work into
// its frames (made before such frames were left out) counts more work per
// frame than a count now, which the history never compares with it; and
// a count of estimated cycles is of another kind than one of instructions.
void WarnOfOtherCountingMethods(const ordered_json& before, const std::string& beforePath, const ordered_json& after,
                                const std::string& afterPath, std::vector<std::string>& warnings)
{
    const ordered_json& was = before.at("settings");
    const ordered_json& now = after.at("settings");
    // The presence of this setting, whatever its value, marks a count that left its one-time work
    // out. When just one document has it, the warning names the other.
    const bool steadyBefore = was.contains("one_time_work_percent"), steadyAfter = now.contains("one_time_work_percent");
    if (steadyBefore != steadyAfter)
        warnings.push_back((steadyBefore ? afterPath : beforePath) +
                           " was counted before one-time work was left out of the frames: the counting methods "
                           "differ");
    // Compared as text, so the two kinds that IsCountDocument accepts differ here and give the
    // second warning.
    const std::string kindBefore = was.value("count", ""), kindAfter = now.value("count", "");
    if (kindBefore != kindAfter)
        warnings.push_back(beforePath + " is a count of " + kindBefore + " and " + afterPath + " of " + kindAfter +
                           ": they are of different kinds, and only their instructions compare");
}

}  // namespace

bool IsCountDocument(const ordered_json& document)
{
    // A document without the setting, or with another value in it, is no count, and the caller
    // need not check first.
    const ordered_json* count = Member(document, {"settings", "count"});
    return count && (*count == "instructions" || *count == "cycles");
}

// Goes through the tests of the later document and pairs each by name with one of the earlier. A
// test that only one of them holds is left out of the result without a warning of its own.
CountComparison CompareCountDocuments(const ordered_json& before, const std::string& beforePath,
                                      const ordered_json& after, const std::string& afterPath, double noisePercent)
{
    CountComparison comparison;
    comparison.beforePath = beforePath;
    comparison.afterPath = afterPath;
    comparison.beforeStarted = before.value("started", std::string());
    comparison.afterStarted = after.value("started", std::string());
    comparison.noisePercent = noisePercent;
    // Sides are matched by key but shown by name, with the later document's names used for both.
    std::map<std::string, std::string> names;
    for (const ordered_json& side : after.at("settings").at("sides"))
        names[side.at("key").get<std::string>()] = side.at("name").get<std::string>();
    for (const ordered_json& test : after.at("tests")) {
        const ordered_json* earlier = nullptr;
        for (const ordered_json& candidate : before.at("tests"))
            if (candidate.at("name") == test.at("name"))
                earlier = &candidate;
        if (!earlier)
            continue;
        // The reference stays good while this test is filled in, as the next element is added only
        // on the next turn of the loop.
        CountComparison::Test& compared = comparison.tests.emplace_back();
        compared.name = test.at("name").get<std::string>();
        compared.heading = test.value("heading", compared.name);
        for (const auto& [key, side] : test.at("count").items()) {
            // The earlier figure is looked up leniently, since the side may not have been counted
            // then, while the later one has to be there.
            const ordered_json* was = Member(*earlier, {"count", key, "instructions_per_frame"});
            const ordered_json& now = side.at("instructions_per_frame");
            if (!was || !was->is_number() || !now.is_number()) {
                // Two cases share this branch: a side with a figure only now is listed as new, and
                // one whose figure now is not a number is dropped without being listed.
                if (now.is_number())
                    compared.newSides.push_back(names.count(key) ? names[key] : key);
                continue;
            }
            // Breakdowns missing from either document become empty figures and do not keep the
            // instructions from being compared.
            CountChange& change = compared.sides.emplace_back(CountChangeBetween(
                names.count(key) ? names[key] : key, was->get<double>(), now.get<double>(), noisePercent,
                WorkFiguresOfJson(Member(*earlier, {"count", key, "breakdown"})),
                WorkFiguresOfJson(Member(side, {"breakdown"}))));
            const ordered_json* cyclesWere = Member(*earlier, {"count", key, "estimated_cycles_per_frame"});
            const ordered_json* cyclesAre = Member(side, {"estimated_cycles_per_frame"});
            // Set only when both documents hold a number, so that a change in cycles is not shown
            // against a missing figure.
            if (cyclesWere && cyclesWere->is_number() && cyclesAre && cyclesAre->is_number()) {
                change.cyclesBefore = cyclesWere->get<double>();
                change.cyclesAfter = cyclesAre->get<double>();
            }
        }
    }
    // The warnings follow in a fixed order: counting methods, interrupted counts, settings, then
    // environment.
    WarnOfOtherCountingMethods(before, beforePath, after, afterPath, comparison.warnings);
    // Only the counts that completed are in an interrupted count's file: a
    // side or a test it never reached is missing from the comparison.
    for (const auto& [document, path] : {std::pair{&before, &beforePath}, std::pair{&after, &afterPath}})
        if (document->value("interrupted", false))
            comparison.warnings.push_back(*path + " is of an interrupted count: it holds only the counts that completed");
    // Limited to the settings named here, so a difference in any other is not reported by this
    // check.
    const std::string settings =
        DifferingKeys(before.at("settings"), after.at("settings"), {"sprites", "frames", "rasteriser_threads", "shader_cache_disabled", "x_server"});
    if (!settings.empty())
        comparison.warnings.push_back("the settings differ in " + settings + ": the work is not alike");
    // Kept apart from the warning's text so that a caller can tell whether the work was alike;
    // empty means that it was.
    comparison.unlikeSettings = settings;
    // No keys are named, so the whole environment is compared apart from its warnings.
    const std::string environment = DifferingKeys(before.at("environment"), after.at("environment"));
    if (!environment.empty())
        comparison.warnings.push_back("the environments differ in " + environment);
    return comparison;
}

// Sorts the tests into three groups by name: those in both documents, which are compared, those
// only in the earlier and those only in the later. Tests in both keep the earlier document's
// order.
MeasurementComparison CompareDocuments(const ordered_json& before, const std::string& beforePath,
                                       const ordered_json& after, const std::string& afterPath, double noisePercent)
{
    MeasurementComparison comparison;
    comparison.before = MeasurementOf(before, beforePath);
    comparison.after = MeasurementOf(after, afterPath);
    comparison.noisePercent = noisePercent;
    std::vector<std::string> afterNames;
    for (const ordered_json& test : after.at("tests"))
        afterNames.push_back(test.at("name").get<std::string>());
    std::vector<std::string> beforeNames;
    for (const ordered_json& test : before.at("tests")) {
        const std::string name = test.at("name").get<std::string>();
        beforeNames.push_back(name);
        // Doubles as the check that the later document has the test: nullopt sends the name to the
        // list of those only before.
        const std::optional<SavedTest> later = SavedTestOf(after, name);
        if (!later) {
            comparison.onlyBefore.push_back(name);
            continue;
        }
        SavedTest earlier = SavedTestOfEntry(before, test);
        // Sides are left out of the earlier figures alone, as with a measurement from the history,
        // so a side that now draws through other libraries has nothing earlier to be compared
        // with. A document without an environment passes an empty object.
        LeaveOutSidesOfOtherLibraries(earlier, SideLibrariesOf(before.value("environment", ordered_json::object())),
                                      SideLibrariesOf(after.value("environment", ordered_json::object())));
        comparison.tests.push_back(
            {name, test.value("heading", name), ChangeBetweenMeasurements(earlier, *later, noisePercent)});
    }
    // The second pass finds what the loop above could not see, as that one goes only through the
    // earlier document's tests.
    for (const std::string& name : afterNames)
        if (std::find(beforeNames.begin(), beforeNames.end(), name) == beforeNames.end())
            comparison.onlyAfter.push_back(name);

    // Only the settings that the rates depend on are compared, so the number of runs, for one, may
    // differ without a warning.
    const std::string settings = DifferingKeys(before.at("settings"), after.at("settings"), {"seconds", "sprites", "warmup"});
    if (!settings.empty())
        comparison.warnings.push_back("the settings differ in " + settings + ": the rates are not alike");
    // Stands in for an environment that a document lacks. If only one lacks it, each key of the
    // other, apart from its warnings, is reported as differing; if both do, nothing is.
    const ordered_json none = ordered_json::object();
    const std::string environment =
        DifferingKeys(before.contains("environment") ? before.at("environment") : none,
                      after.contains("environment") ? after.at("environment") : none);
    if (!environment.empty())
        comparison.warnings.push_back("the environments differ in " + environment);
    return comparison;
}
