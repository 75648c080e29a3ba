#include "tables/sides.h"

#include <algorithm>

bool operator==(const Side& a, const Side& b)
{
    return a.key == b.key;
}

bool operator!=(const Side& a, const Side& b)
{
    return !(a == b);
}

const LibraryTraits& TraitsOf(const Side& side)
{
    // Follows the laterInterface links one step per interface number and stops at the last one, so
    // a number past the end of the chain gives the latest traits there are. The side's library
    // must not be null.
    const LibraryTraits* traits = side.library->traits;
    for (int later = 0; later < side.interface && traits->laterInterface; ++later)
        traits = traits->laterInterface;
    return *traits;
}

const Library* InProcessLibraryOf(const Side& side)
{
    return side.library->inProcess;
}

bool IsBuilt(const Side& side)
{
    // A later interface of a library (SFML 2.6's) is drawn by a runner of
    // its own, built only where a build of it was found.
    return side.interface == 0 ? IsBuilt(*side.library) : IsRunnerBuilt(TraitsOf(side).runner);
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

namespace {

// The library whose build a key names: "sdl" for "sdl@1.2.60-5a8e508b";
// none for a key of no build.
std::optional<Side> LibraryOfBuildKey(const std::string& key)
{
    const size_t at = key.find('@');
    return at == std::string::npos ? std::nullopt : LibrarySide(key.substr(0, at));
}

}  // namespace

std::string NameOfKey(const std::string& key)
{
    // A key that is exactly a library's is settled first; what remains is a build's key or one to
    // hand back unchanged.
    if (const std::optional<Side> library = LibrarySide(key))
        return library->name;
    const std::optional<Side> library = LibraryOfBuildKey(key);
    if (!library)
        return key;
    const size_t at = key.find('@');
    // "sdl@1.2.60-5a8e508b", or "sdl@5a8e508b" for a library that reports
    // no version; a chain beneath follows: "+2.32.54-faa6653b+3.2.10-671a985d".
    const size_t plus = key.find('+', at);
    const std::string top = key.substr(at + 1, plus == std::string::npos ? std::string::npos : plus - at - 1);
    const size_t dash = top.find('-');
    const std::string version = dash == std::string::npos ? "" : top.substr(0, dash);
    // Cuts at the first dash only, so a build "abcd1234-2" keeps its suffix.
    std::string build = top.substr(dash == std::string::npos ? 0 : dash + 1);
    // Adds the version of each library beneath without its checksum: " over 2.32.54", then ",
    // 3.2.10". With no '+' the loop is never entered.
    for (size_t member = plus; member != std::string::npos; member = key.find('+', member + 1)) {
        const std::string part = key.substr(member + 1, key.find('+', member + 1) - member - 1);
        build += (member == plus ? " over " : ", ") + part.substr(0, part.find('-'));
    }
    return library->name + (version.empty() ? "" : " " + version) + " (build " + build + ")";
}

const char* LibraryFileName(const Side& side)
{
    return TraitsOf(side).fileName;
}

Side BuildSide(const Side& library, const std::string& folder, int interface)
{
    const std::string entry = std::string(LibraryKey(library)) + "@" + folder;
    return {library.library, folder, entry, entry, interface};
}

std::optional<Side> RecordedSide(const std::string& key, const std::string& name)
{
    if (std::optional<Side> library = LibrarySide(key))
        return library;
    const std::optional<Side> library = LibraryOfBuildKey(key);
    if (!library)
        return std::nullopt;
    // The key does not tell the folder, so it stays empty; comparison goes by key and still
    // matches.
    return Side{library->library, "", name, key};
}

const std::vector<Side>& DefaultSides()
{
    // Built on the first call and kept, so the returned reference stays valid.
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
    for (const RegisteredLibrary& library : Libraries())
        sides.push_back({&library, "", library.traits->name, library.traits->key});
    return sides;
}

std::vector<Side> BuiltSides()
{
    std::vector<Side> built;
    for (const Side& library : AllSides())
        if (IsBuilt(library))
            built.push_back(library);
    return built;
}

std::vector<Side> RunOrder(const std::vector<Side>& sides, int run)
{
    std::vector<Side> order = sides;
    // An empty list must skip the remainder, which would divide by zero. With three sides, run 2
    // starts at the second and run 4 at the first again.
    if (!order.empty())
        std::rotate(order.begin(), order.begin() + (run - 1) % static_cast<int>(order.size()), order.end());
    return order;
}
