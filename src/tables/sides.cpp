#include "tables/sides.h"

#include "tables/libraries.h"

#include <algorithm>
#include <deque>

namespace {

// The four libraries first, then the builds as they are added. A deque, so
// that the names handed out stay where they are as builds are added.
std::deque<SideRow>& Rows()
{
    static std::deque<SideRow> rows = [] {
        std::deque<SideRow> libraries;
        for (int l = 0; l < kLibraryCount; ++l) {
            const LibraryTraits& library = *Libraries()[static_cast<size_t>(l)].traits;
            libraries.push_back({static_cast<Side>(l), library.name, library.key, static_cast<Side>(l), ""});
        }
        return libraries;
    }();
    return rows;
}

}  // namespace

const SideRow& SideAt(Side side)
{
    return Rows().at(static_cast<size_t>(side));
}

const char* SideName(Side side)
{
    return SideAt(side).name.c_str();
}

const char* SideKey(Side side)
{
    return SideAt(side).key.c_str();
}

Side LibraryOf(Side side)
{
    return SideAt(side).library;
}

bool RunsInRunner(Side side)
{
    return TraitsOf(side).ownProcess || !SideAt(side).folder.empty();
}

std::optional<Side> SideOfKey(const std::string& key)
{
    for (const SideRow& row : Rows())
        if (key == row.key)
            return row.side;
    return std::nullopt;
}

std::string NameOfKey(const std::string& key)
{
    if (const std::optional<Side> side = SideOfKey(key))
        return SideName(*side);
    const size_t at = key.find('@');
    const std::optional<Side> library = at == std::string::npos ? std::nullopt : SideOfKey(key.substr(0, at));
    if (!library || static_cast<int>(*library) >= kLibraryCount)
        return key;
    // "sdl@1.2.60-5a8e508b", or "sdl@5a8e508b" for a library that reports no version.
    const size_t dash = key.find('-', at);
    const std::string version = dash == std::string::npos ? "" : key.substr(at + 1, dash - at - 1);
    const std::string build = key.substr(dash == std::string::npos ? at + 1 : dash + 1);
    return std::string(TraitsOf(*library).name) + (version.empty() ? "" : " " + version) + " (build " + build + ")";
}

const char* LibraryFileName(Side library)
{
    return TraitsOf(library).fileName;
}

Side AddBuildSide(Side library, const std::string& folder)
{
    std::deque<SideRow>& rows = Rows();
    library = LibraryOf(library);
    for (const SideRow& row : rows)
        if (row.library == library && row.folder == folder)
            return row.side;
    const SideRow& of = SideAt(library);
    const Side side = static_cast<Side>(rows.size());
    rows.push_back({side, of.key + "@" + folder, of.key + "@" + folder, library, folder});
    return side;
}

std::optional<Side> RecordedSide(const std::string& key, const std::string& name)
{
    if (const std::optional<Side> known = SideOfKey(key))
        return known;
    const size_t at = key.find('@');
    const std::optional<Side> library = at == std::string::npos ? std::nullopt : SideOfKey(key.substr(0, at));
    if (!library || static_cast<int>(*library) >= kLibraryCount)
        return std::nullopt;
    std::deque<SideRow>& rows = Rows();
    const Side side = static_cast<Side>(rows.size());
    rows.push_back({side, name, key, *library, ""});
    return side;
}

void IdentifyBuild(Side side, const std::string& name, const std::string& key)
{
    SideRow& row = Rows().at(static_cast<size_t>(side));
    row.name = name;
    row.key = key;
}

const std::vector<Side>& DefaultSides()
{
    static const std::vector<Side> sides = [] {
        std::vector<Side> plain;
        for (const Side library : AllSides())
            if (TraitsOf(library).inPlainBenchmark)
                plain.push_back(library);
        return plain;
    }();
    return sides;
}

std::vector<Side> AllSides()
{
    std::vector<Side> sides;
    for (int side = 0; side < kLibraryCount; ++side)
        sides.push_back(static_cast<Side>(side));
    return sides;
}

std::vector<Side> RunOrder(const std::vector<Side>& sides, int run)
{
    std::vector<Side> order = sides;
    if (!order.empty())
        std::rotate(order.begin(), order.begin() + (run - 1) % static_cast<int>(order.size()), order.end());
    return order;
}
