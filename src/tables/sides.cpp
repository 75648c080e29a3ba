#include "tables/sides.h"

#include "tables/libraries.h"

#include <algorithm>

bool operator==(const Side& a, const Side& b)
{
    return a.key == b.key;
}

bool operator!=(const Side& a, const Side& b)
{
    return !(a == b);
}

const char* SideName(const Side& side)
{
    return side.name.c_str();
}

const char* SideKey(const Side& side)
{
    return side.key.c_str();
}

const char* LibraryKey(const Side& side)
{
    return TraitsOf(side).key;
}

bool RunsInRunner(const Side& side)
{
    return TraitsOf(side).ownProcess || !side.folder.empty();
}

std::optional<Side> LibrarySide(const std::string& key)
{
    for (const Side& library : AllSides())
        if (library.key == key)
            return library;
    return std::nullopt;
}

std::string NameOfKey(const std::string& key)
{
    if (const std::optional<Side> library = LibrarySide(key))
        return library->name;
    const size_t at = key.find('@');
    const std::optional<Side> library = at == std::string::npos ? std::nullopt : LibrarySide(key.substr(0, at));
    if (!library)
        return key;
    // "sdl@1.2.60-5a8e508b", or "sdl@5a8e508b" for a library that reports no version.
    const size_t dash = key.find('-', at);
    const std::string version = dash == std::string::npos ? "" : key.substr(at + 1, dash - at - 1);
    const std::string build = key.substr(dash == std::string::npos ? at + 1 : dash + 1);
    return library->name + (version.empty() ? "" : " " + version) + " (build " + build + ")";
}

const char* LibraryFileName(const Side& side)
{
    return TraitsOf(side).fileName;
}

Side BuildSide(const Side& library, const std::string& folder)
{
    const std::string entry = std::string(LibraryKey(library)) + "@" + folder;
    return {library.library, folder, entry, entry};
}

std::optional<Side> RecordedSide(const std::string& key, const std::string& name)
{
    if (std::optional<Side> library = LibrarySide(key))
        return library;
    const size_t at = key.find('@');
    const std::optional<Side> library = at == std::string::npos ? std::nullopt : LibrarySide(key.substr(0, at));
    if (!library)
        return std::nullopt;
    return Side{library->library, "", name, key};
}

const std::vector<Side>& DefaultSides()
{
    static const std::vector<Side> sides = [] {
        std::vector<Side> plain;
        for (const Side& library : AllSides())
            if (TraitsOf(library).inPlainBenchmark)
                plain.push_back(library);
        return plain;
    }();
    return sides;
}

std::vector<Side> AllSides()
{
    std::vector<Side> sides;
    for (int library = 0; library < static_cast<int>(Libraries().size()); ++library) {
        const LibraryTraits& traits = *Libraries()[static_cast<size_t>(library)].traits;
        sides.push_back({library, "", traits.name, traits.key});
    }
    return sides;
}

std::vector<Side> RunOrder(const std::vector<Side>& sides, int run)
{
    std::vector<Side> order = sides;
    if (!order.empty())
        std::rotate(order.begin(), order.begin() + (run - 1) % static_cast<int>(order.size()), order.end());
    return order;
}
