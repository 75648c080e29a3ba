#include "measure/callgrind_profile.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

namespace {

// Callgrind's name for code it knows no file of.
const std::string kNoFile = "???";

// The events of a count with the cache simulation on, as callgrind names
// them in its file's header.
const std::string kCacheSimulationEvents = "Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw";

// A line's or a part's cost: its instructions, and its estimated cycles
// where the cache was simulated.
struct Cost {
    unsigned long long instructions = 0, cycles = 0;
    Cost& operator+=(const Cost& other)
    {
        instructions += other.instructions;
        cycles += other.cycles;
        return *this;
    }
};

// Callgrind writes each object, file and function name in full once, as
// "(id) name", and as "(id)" after.
class NameTable {
public:
    bool Read(const std::string& text, std::string& name)
    {
        if (text.empty() || text[0] != '(') {
            name = text;
            return true;
        }
        const size_t close = text.find(')');
        if (close == std::string::npos)
            return false;
        const std::string id = text.substr(1, close - 1);
        if (close + 1 < text.size()) {
            name = text.substr(close + 1 + (text[close + 1] == ' ' ? 1 : 0));
            names_[id] = name;
            return true;
        }
        const auto known = names_.find(id);
        if (known == names_.end())
            return false;
        name = known->second;
        return true;
    }

private:
    std::unordered_map<std::string, std::string> names_;
};

struct FunctionTotals {
    Cost own;
    std::map<std::pair<std::string, int>, unsigned long long> byLine;  // (source, line)
};

struct EntryTotals {
    unsigned long long calls = 0;
    Cost below;
};

// What is read so far, and where in the file.
struct Reader {
    std::string program;  // the program's file, as every object that is it is named
    std::map<std::string, std::string> canonical;
    NameTable objects, files, functions;
    std::string object, file, function;      // the current function's
    std::string costFile;                    // where its next costs are (fi=, fe=)
    std::string calledObject, calledFunction;
    bool callPending = false;
    unsigned long long callCount = 0;
    long line = 0;
    Cost stated;
    bool totalsSeen = false;
    std::string events;  // as the first file's header names them
    std::map<std::pair<std::string, std::string>, FunctionTotals> own;   // (object, function)
    std::map<std::pair<std::string, std::string>, EntryTotals> entries;  // (object, function)
    // Calls made by code with no file: the program's calls into a library
    // pass through such a stub (its procedure linkage table), by its name.
    std::map<std::string, std::map<std::pair<std::string, std::string>, EntryTotals>> fromStubs;
    std::map<std::string, Cost> byObject;
};

// A line's costs, in the order of the header's events (those left out are
// none), with the estimated cycles where the cache was simulated.
Cost CostOf(std::istringstream& words, const std::string& events)
{
    unsigned long long values[9] = {};
    for (unsigned long long& value : values)
        if (!(words >> value))
            break;
    if (events != kCacheSimulationEvents)
        return {values[0], 0};
    const CacheEvents cache{values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8]};
    return {values[0], EstimatedCycles(cache)};
}

// An object's name, the program's file for any path that is it.
bool ReadObject(Reader& r, const std::string& text, std::string& object)
{
    if (!r.objects.Read(text, object))
        return false;
    auto known = r.canonical.find(object);
    if (known == r.canonical.end()) {
        std::error_code ignored;
        const std::string path = object == kNoFile ? object : std::filesystem::weakly_canonical(object, ignored).string();
        known = r.canonical.emplace(object, path == r.program ? r.program : object).first;
    }
    object = known->second;
    return true;
}

// "N", "+N", "-N" or "*": the line a cost is at, relative to the last one.
bool ReadPosition(const std::string& word, long& line)
{
    if (word == "*")
        return true;
    try {
        size_t used = 0;
        const long value = std::stol(word, &used);
        if (used != word.size())
            return false;
        line = word[0] == '+' || word[0] == '-' ? line + value : value;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ReadCostLine(Reader& r, const std::string& text)
{
    std::istringstream words(text);
    std::string position;
    words >> position;
    if (!ReadPosition(position, r.line))
        return false;
    const Cost cost = CostOf(words, r.events);
    if (r.callPending) {
        r.callPending = false;
        EntryTotals* entry = nullptr;
        if (r.object == r.program && r.calledObject != r.program)
            entry = &r.entries[{r.calledObject, r.calledFunction}];
        else if (r.object == kNoFile)
            entry = &r.fromStubs[r.function][{r.calledObject, r.calledFunction}];
        if (entry) {
            entry->calls += r.callCount;
            entry->below += cost;
        }
        r.calledObject = r.object;
        return true;
    }
    FunctionTotals& function = r.own[{r.object, r.function}];
    function.own += cost;
    function.byLine[{r.costFile, static_cast<int>(r.line)}] += cost.instructions;
    r.byObject[r.object] += cost;
    return true;
}

bool ReadKeyedLine(Reader& r, const std::string& key, const std::string& value)
{
    if (key == "ob") {
        if (!ReadObject(r, value, r.object))
            return false;
        r.calledObject = r.object;
        return true;
    }
    if (key == "fl") {
        if (!r.files.Read(value, r.file))
            return false;
        r.costFile = r.file;
        return true;
    }
    if (key == "fi" || key == "fe")
        return r.files.Read(value, r.costFile);
    if (key == "fn") {
        r.costFile = r.file;
        return r.functions.Read(value, r.function);
    }
    if (key == "cob")
        return ReadObject(r, value, r.calledObject);
    if (key == "cfi" || key == "cfl") {
        std::string ignored;
        return r.files.Read(value, ignored);
    }
    if (key == "cfn")
        return r.functions.Read(value, r.calledFunction);
    if (key == "calls") {
        r.callPending = true;
        r.callCount = std::strtoull(value.c_str(), nullptr, 10);
    }
    return true;  // jumps and anything else carry no cost
}

// "events: Ir", "positions: line", "totals: N": what the reader must know.
bool ReadHeader(Reader& r, const std::string& key, const std::string& value, std::string& error)
{
    if (key == "events") {
        if (value != "Ir" && value != kCacheSimulationEvents) {
            error = "callgrind counted events other than instructions alone or with its cache simulation (" + value + ")";
            return false;
        }
        if (!r.events.empty() && value != r.events) {
            error = "callgrind's files count other events (" + r.events + ", then " + value + ")";
            return false;
        }
        r.events = value;
    }
    if (key == "positions" && value != "line") {
        error = "callgrind's costs are by " + value + ", not by line";
        return false;
    }
    if (key == "totals") {
        std::istringstream words(value);
        r.stated += CostOf(words, r.events);
        r.totalsSeen = true;
    }
    return true;
}

std::string SourceName(const std::string& file)
{
    return file == kNoFile ? "" : file;
}

// The program's calls, each through a stub with no file taken as the calls
// the stub made.
std::map<std::pair<std::string, std::string>, EntryTotals> EntryPointsOf(const Reader& r)
{
    std::map<std::pair<std::string, std::string>, EntryTotals> entries;
    for (const auto& [key, entry] : r.entries) {
        const auto stub = r.fromStubs.find(key.second);
        if (key.first != kNoFile || stub == r.fromStubs.end()) {
            entries[key].calls += entry.calls;
            entries[key].below += entry.below;
            continue;
        }
        for (const auto& [called, through] : stub->second) {
            entries[called].calls += through.calls;
            entries[called].below += through.below;
        }
    }
    return entries;
}

FunctionWork FunctionOf(const std::pair<std::string, std::string>& key, const FunctionTotals& totals)
{
    FunctionWork work{key.second, LibraryNameOf(key.first), "", 0, 0, totals.own.instructions, totals.own.cycles};
    unsigned long long most = 0;
    for (const auto& [where, cost] : totals.byLine)
        if (cost > most && !SourceName(where.first).empty()) {
            most = cost;
            work.source = where.first;
            work.line = where.second;
        }
    return work;
}

WorkBreakdown BreakdownOf(const Reader& r)
{
    WorkBreakdown breakdown;
    breakdown.instructions = r.stated.instructions;
    breakdown.cycles = r.stated.cycles;
    for (const auto& [object, cost] : r.byObject)
        breakdown.libraries.push_back(
            {LibraryNameOf(object), object, object == r.program, cost.instructions, cost.cycles});
    for (const auto& [key, totals] : r.own)
        if (totals.own.instructions > 0)
            breakdown.functions.push_back(FunctionOf(key, totals));
    for (const auto& [key, entry] : EntryPointsOf(r))
        breakdown.entryPoints.push_back(
            {key.second, LibraryNameOf(key.first), "", 0, entry.calls, entry.below.instructions, entry.below.cycles});
    RankWork(breakdown);
    return breakdown;
}

}  // namespace

std::string LibraryNameOf(const std::string& file)
{
    if (file == kNoFile)
        return "run-time code";
    const std::string name = std::filesystem::path(file).filename().string();
    const size_t so = name.find(".so");
    return so == std::string::npos || so == 0 ? name : name.substr(0, so);
}

namespace {

// One file's lines into r, whose totals it adds to; false, with a one-line
// reason in error, where it cannot be read or states no total.
bool ReadFileInto(Reader& r, std::istream& file, std::string& error)
{
    // Each file names its objects, files and functions afresh.
    r.objects = r.files = r.functions = NameTable();
    r.object = r.file = r.function = r.costFile = r.calledObject = r.calledFunction = "";
    r.callPending = false;
    r.line = 0;
    r.totalsSeen = false;
    long lineNumber = 0;
    for (std::string text; std::getline(file, text);) {
        ++lineNumber;
        if (text.empty() || text[0] == '#')
            continue;
        const bool cost = std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '+' || text[0] == '-' ||
                          text[0] == '*';
        const size_t equals = text.find('='), colon = text.find(':');
        bool read = true;
        if (cost) {
            read = ReadCostLine(r, text);
        } else if (equals != std::string::npos && (colon == std::string::npos || equals < colon)) {
            read = ReadKeyedLine(r, text.substr(0, equals), text.substr(equals + 1));
        } else if (colon != std::string::npos) {
            const size_t value = text.find_first_not_of(' ', colon + 1);
            if (!ReadHeader(r, text.substr(0, colon), value == std::string::npos ? "" : text.substr(value), error))
                return false;
        }
        if (!read) {
            error = "callgrind's file cannot be read at its line " + std::to_string(lineNumber) + ": " + text;
            return false;
        }
    }
    if (!r.totalsSeen) {
        error = "callgrind's file states no total";
        return false;
    }
    return true;
}

std::optional<WorkBreakdown> AddedUp(const Reader& r, std::string& error)
{
    Cost parts;
    for (const auto& [object, cost] : r.byObject)
        parts += cost;
    if (parts.instructions != r.stated.instructions) {
        error = "callgrind's file does not add up: its parts come to " + std::to_string(parts.instructions) +
                " instructions, its total to " + std::to_string(r.stated.instructions);
        return std::nullopt;
    }
    if (parts.cycles != r.stated.cycles) {
        error = "callgrind's file does not add up: its parts come to " + std::to_string(parts.cycles) +
                " estimated cycles, its total to " + std::to_string(r.stated.cycles);
        return std::nullopt;
    }
    return BreakdownOf(r);
}

Reader ReaderFor(const std::string& programFile)
{
    std::error_code ignored;
    Reader r;
    r.program = std::filesystem::weakly_canonical(programFile, ignored).string();
    return r;
}

}  // namespace

std::optional<WorkBreakdown> ReadCallgrindProfile(std::istream& file, const std::string& programFile,
                                                  std::string& error)
{
    Reader r = ReaderFor(programFile);
    if (!ReadFileInto(r, file, error))
        return std::nullopt;
    return AddedUp(r, error);
}

std::optional<WorkBreakdown> ReadCallgrindProfiles(const std::vector<std::string>& paths,
                                                   const std::string& programFile, std::string& error)
{
    Reader r = ReaderFor(programFile);
    for (const std::string& path : paths) {
        std::ifstream file(path);
        if (!file) {
            error = "callgrind wrote no file " + std::filesystem::path(path).filename().string();
            return std::nullopt;
        }
        if (!ReadFileInto(r, file, error))
            return std::nullopt;
    }
    return AddedUp(r, error);
}

std::string CountedFrameFile(const std::string& profileFile, int frame)
{
    return profileFile + "." + std::to_string(frame);
}
