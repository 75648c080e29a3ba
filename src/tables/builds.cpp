#include "tables/builds.h"

#include "io/utf8.h"
#include "tables/descriptions.h"
#include "tables/libraries.h"
#include "tables/side_runner.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::string Entry(const Side& side)
{
    return std::string(LibraryKey(side)) + (side.folder.empty() ? "" : "@" + side.folder);
}

// The file the folder's copy of the library is, links resolved.
std::string ResolvedFile(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

// The CRC-32 of the file's bytes as eight hexadecimal digits; empty when it
// cannot be read.
std::string ChecksumOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "";
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Called with a null buffer, crc32 returns the starting value for a new checksum.
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", crc);
    return text;
}

// The library of that name among those loaded; null where none is.
const LoadedLibrary* Loaded(const LoadedLibraries& libraries, const std::string& name)
{
    for (const LoadedLibrary& library : libraries)
        if (library.name == name)
            return &library;
    return nullptr;
}

// A library of a side's build besides its own, as its registry entry lists
// it: beneath the side's own, or beside it.
struct BuildMember {
    const char* fileName;
    bool beside;
    bool inEveryBuild;
};

// The libraries beneath the side's own, the nearest first, then those
// beside it.
std::vector<BuildMember> MembersOf(const Side& side)
{
    std::vector<BuildMember> members;
    for (const LibraryBeneath* beneath = TraitsOf(side).beneath; beneath && beneath->fileName; ++beneath)
        members.push_back({beneath->fileName, false, beneath->inEveryBuild});
    for (const LibraryBeside* beside = TraitsOf(side).beside; beside && beside->fileName; ++beside)
        members.push_back({beside->fileName, true, beside->inEveryBuild});
    return members;
}

bool IsBeneath(const Side& side, const std::string& fileName)
{
    const std::vector<BuildMember> members = MembersOf(side);
    return std::any_of(members.begin(), members.end(), [&fileName](const BuildMember& member) {
        return !member.beside && fileName == member.fileName;
    });
}

struct ChainLibrary {
    const LoadedLibrary* library;
    bool beside;
};

// The libraries of the side's build besides its own that its folder holds
// (sdl2-compat and SDL3 beneath sdl12-compat, Allegro's addons beside it):
// those the system's are not the build's, so a build over the system's
// keeps the key it always had. The libraries that sit on the side's own
// and are none of its build's (SDL_gfx and SDL_ttf on SDL) are no part of
// it, wherever they come from.
std::vector<ChainLibrary> ChainInFolder(const Side& side, const LoadedLibraries& libraries)
{
    std::vector<ChainLibrary> chain;
    const std::string folder = ResolvedFile(side.folder) + "/";
    for (const BuildMember& member : MembersOf(side))
        if (const LoadedLibrary* library = Loaded(libraries, member.fileName))
            if (library->file.rfind(folder, 0) == 0)
                chain.push_back({library, member.beside});
    return chain;
}

// Why the folder's copy of a library of the chain is not the one the
// runner loaded, if it is not: the dynamic linker passed over it for
// another (a dangling link, a file for another machine).
std::optional<std::string> PassedOver(const std::string& held, const LoadedLibrary& library)
{
    struct stat status;
    if (lstat(held.c_str(), &status) != 0 || library.file == ResolvedFile(held))
        return std::nullopt;
    return "its runner loaded " + library.name + " from " + library.file + ", passing over " + held +
           " (a dangling link, or a file for another machine)";
}

// Why the folder's chain is not the one the runner loaded, if it is not: a
// library of the chain the folder holds that the dynamic linker passed over,
// or that nothing loaded. Down to one below the deepest library loaded
// beneath the side's own: a library that loads nothing beneath it (classic
// SDL 1.2 in the system's folder, beside the system's SDL2) has no chain to
// check. A library beside it the runner did not load is not the side's.
std::optional<std::string> ChainPassedOver(const Side& side, const LoadedLibraries& libraries)
{
    std::vector<const char*> names, besides;
    for (const BuildMember& member : MembersOf(side))
        (member.beside ? besides : names).push_back(member.fileName);
    size_t checked = 0;
    for (size_t i = 0; i < names.size(); ++i)
        if (Loaded(libraries, names[i]))
            checked = std::min(i + 2, names.size());
    for (size_t i = 0; i < checked; ++i) {
        const std::string held = side.folder + "/" + names[i];
        const LoadedLibrary* library = Loaded(libraries, names[i]);
        struct stat status;
        if (library) {
            if (const std::optional<std::string> passedOver = PassedOver(held, *library))
                return passedOver;
        } else if (lstat(held.c_str(), &status) == 0) {
            const char* aboveName = i ? names[i - 1] : LibraryFileName(side);
            const LoadedLibrary* above = Loaded(libraries, aboveName);
            return "nothing loaded its " + held + ": the " + aboveName + " above it came from " +
                   (above ? above->file : "elsewhere");
        }
    }
    for (const char* name : besides)
        if (const LoadedLibrary* library = Loaded(libraries, name))
            if (const std::optional<std::string> passedOver = PassedOver(side.folder + "/" + name, *library))
                return passedOver;
    return std::nullopt;
}

// The version the library reports, or where it reports none (SFML) the
// release its file's name carries: "2.5.1" for libsfml-graphics.so.2.5.1.
// Empty where neither says, as for a file named only as programs ask for
// it (libsfml-graphics.so.2.5, the version of its interface).
std::string VersionOf(const LoadedLibrary& library)
{
    if (!library.version.empty())
        return library.version;
    const std::string name = library.file.substr(library.file.rfind('/') + 1);
    const size_t so = name.rfind(".so.");
    const std::string release = so == std::string::npos ? "" : name.substr(so + 4);
    const bool threeParts = std::count(release.begin(), release.end(), '.') == 2 &&
                            release.find("..") == std::string::npos && release.front() != '.' && release.back() != '.';
    return release.find_first_not_of("0123456789.") == std::string::npos && threeParts ? release : "";
}

// "SDL2" for "libSDL2-2.0.so.0", "SDL3" for "libSDL3.so.0", "sfml-window"
// for "libsfml-window.so.2.5", "SDL2_ttf" for "libSDL2_ttf-2.0.so.0".
std::string ShortName(const std::string& fileName)
{
    const std::string stem = (fileName.rfind("lib", 0) == 0 ? fileName.substr(3) : fileName);
    const std::string name = stem.substr(0, stem.find(".so"));
    const size_t dash = name.rfind('-');
    const bool versioned = dash != std::string::npos && dash + 1 < name.size() &&
                           name.find_first_not_of("0123456789.", dash + 1) == std::string::npos;
    return versioned ? name.substr(0, dash) : name;
}

// " over SDL2 2.32.54, SDL3 3.2.10" beneath, " with SDL2_ttf 2.24.0" beside,
// each library's version left out where it is the side's own's (SFML's
// modules, Allegro's addons: one release).
std::string ChainName(const std::vector<ChainLibrary>& chain, const std::string& ownVersion)
{
    std::string beneath, beside;
    for (const ChainLibrary& member : chain) {
        std::string& names = member.beside ? beside : beneath;
        const std::string version = VersionOf(*member.library);
        names += (names.empty() ? (member.beside ? " with " : " over ") : ", ") + ShortName(member.library->name) +
                 (version.empty() || version == ownVersion ? "" : " " + version);
    }
    return beneath + beside;
}

// "+2.32.54-0a1b2c3d+3.2.10-...": each library's version and checksum.
std::string ChainKey(const std::vector<ChainLibrary>& chain)
{
    std::string key;
    for (const ChainLibrary& member : chain) {
        const std::string version = VersionOf(*member.library);
        key += "+" + (version.empty() ? "" : version + "-") + ChecksumOf(member.library->file);
    }
    return key;
}

// Why the runner could not load the side's libraries, naming the one whose
// start failed where it is not the side's own.
std::string RefusalOf(const Side& side, const std::string& reason)
{
    const std::string notStarted = "cannot start ";
    if (reason.rfind(notStarted, 0) == 0)
        return Entry(side) + ": cannot start its runner, " + reason.substr(notStarted.size()) +
               " (it is built beside the program)";
    // A runner that hung would hang again when asked which library failed.
    if (reason.find(", hung: killed after ") != std::string::npos)
        return Entry(side) + ": " + reason;
    const std::optional<FailingLibrary> failing = LibraryFailingInRunner(side);
    const std::string failingName = failing ? failing->path.substr(failing->path.rfind('/') + 1) : "";
    const std::string verdict =
        failing && !failing->missing.empty() ? " finds no " + failing->missing + ": " : " cannot be used: ";
    if (!failing || failingName == LibraryFileName(side)) {
        // The linker names the file it refused: one the side's own is drawn
        // with (SDL_ttf beside SDL) or linked with (SFML's window module
        // beneath its graphics) is named as that one.
        const std::string refused = "error while loading shared libraries: ";
        const size_t at = reason.rfind(refused, 0) == 0 ? refused.size() : std::string::npos;
        const std::string file = at == std::string::npos ? "" : reason.substr(at, reason.find(": ", at) - at);
        const std::string name = file.substr(file.rfind('/') + 1);
        if (!name.empty() && name != LibraryFileName(side))
            return Entry(side) + ": the " + name + (IsBeneath(side, name) ? " beneath" : " beside") + " its " +
                   LibraryFileName(side) + " cannot be used: " + reason;
        return Entry(side) + ": its " + LibraryFileName(side) + verdict + reason;
    }
    return Entry(side) + ": the " + failingName + " beneath its " + LibraryFileName(side) + " (" + failing->path +
           ")" + verdict + reason;
}

// The folder as one line of a message: a control character (a newline),
// and where the path is not UTF-8 every byte past ASCII, written as its
// escape.
std::string OnOneLine(const std::string& folder)
{
    const bool utf8 = IsUtf8(folder);
    std::string line;
    for (const char c : folder) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f && (utf8 || byte < 0x80)) {
            line += c;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, c == '\n' ? "\\n" : "\\x%02x", static_cast<unsigned char>(c));
        line += escaped;
    }
    return line;
}

// Names and keys the build side by its own library and its chain:
// "SDL 1.2.68 (sdl12-compat over SDL2 2.32.54)", "sdl@1.2.68-6af82f2b+...",
// apart from the names and keys taken before it.
void NameBuild(Side& side, const LoadedLibrary& own, const std::vector<ChainLibrary>& chain,
               std::vector<std::string>& names, std::vector<std::string>& keys)
{
    const std::string ownVersion = VersionOf(own);
    const std::string version = ownVersion.empty() ? "" : " " + ownVersion;
    const std::string libraryName = TraitsOf(side).name;
    const std::string folderName = side.folder.substr(side.folder.rfind('/') + 1);
    std::string name = libraryName + version + " (" + folderName + ChainName(chain, ownVersion) + ")";
    // Two folders of the same name and version keep their paths apart.
    for (const std::string& taken : names)
        if (taken == name)
            name = libraryName + version + " (" + side.folder + ChainName(chain, ownVersion) + ")";
    names.push_back(name);
    const std::string build = std::string(LibraryKey(side)) + "@" + (ownVersion.empty() ? "" : ownVersion + "-") +
                              ChecksumOf(own.file) + ChainKey(chain);
    // The same bytes in two folders are one build, asked for twice.
    std::string key = build;
    for (int copy = 2; std::find(keys.begin(), keys.end(), key) != keys.end(); ++copy)
        key = build + "-" + std::to_string(copy);
    keys.push_back(key);
    side.name = name;
    side.key = key;
}

bool HoldsFile(const std::string& folder, const char* fileName)
{
    struct stat status;
    const std::string file = folder + "/" + fileName;
    return stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The build side's binary interface, the first whose library file the
// folder holds; the library's own (the one this program links) where it
// holds none.
int InterfaceHeld(const Side& library, const std::string& folder)
{
    Side build = library;
    for (build.interface = 0;; ++build.interface) {
        if (HoldsFile(folder, LibraryFileName(build)))
            return build.interface;
        if (!TraitsOf(build).laterInterface)
            return 0;
    }
}

// The first file of the side's build that the folder must hold and does
// not: its own library, or one built with it for it alone.
std::optional<std::string> FileMissingFrom(const Side& build, const std::string& folder)
{
    std::vector<const char*> needed = {LibraryFileName(build)};
    for (const BuildMember& member : MembersOf(build))
        if (member.inEveryBuild)
            needed.push_back(member.fileName);
    for (const char* fileName : needed)
        if (!HoldsFile(folder, fileName))
            return fileName;
    return std::nullopt;
}

}  // namespace

std::optional<Side> AddBuildInFolder(const Side& library, const std::string& folder, std::string& error)
{
    const std::string entry = std::string(LibraryKey(library)) + "@" + OnOneLine(folder);
    // Its path is written in the report, the exports and the runner's
    // answers, a line each.
    if (HoldsControlCharacter(folder)) {
        error = entry + ": a folder whose path holds a control character (a newline) cannot be named in a line";
        return std::nullopt;
    }
    if (!IsUtf8(folder)) {
        error = entry + ": a folder whose path is not UTF-8 text cannot be named in the results";
        return std::nullopt;
    }
    struct stat status;
    const bool found = !folder.empty() && stat(folder.c_str(), &status) == 0;
    // A folder another user's modes keep out is there, but cannot serve.
    if ((!found && errno == EACCES) || (found && S_ISDIR(status.st_mode) && access(folder.c_str(), R_OK | X_OK) != 0)) {
        error = entry + ": unreadable by this user (" + std::strerror(EACCES) + ")";
        return std::nullopt;
    }
    if (found && !S_ISDIR(status.st_mode)) {
        error = entry + ": not a folder";
        return std::nullopt;
    }
    if (!found) {
        error = entry + (errno == ENOENT || folder.empty() ? ": no such folder" : ": " + std::string(std::strerror(errno)));
        return std::nullopt;
    }
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved)) {
        error = entry + ": no such folder";
        return std::nullopt;
    }
    if (!IsUtf8(resolved)) {
        error = entry + ": the folder's path is not UTF-8 text, which cannot be named in the results";
        return std::nullopt;
    }
    if (HoldsControlCharacter(resolved)) {
        error = entry + ": the folder's path (" + OnOneLine(resolved) +
                ") holds a control character (a newline), which cannot be named in a line";
        return std::nullopt;
    }
    // The dynamic linker's path is a list split at colons.
    if (std::string(resolved).find(':') != std::string::npos) {
        error = entry + ": a folder whose path holds ':' cannot be searched for libraries";
        return std::nullopt;
    }
    const Side build = BuildSide(library, resolved, InterfaceHeld(library, resolved));
    if (const std::optional<std::string> missing = FileMissingFrom(build, resolved)) {
        error = entry + ": holds no " + *missing;
        return std::nullopt;
    }
    if (!IsBuilt(build)) {
        error = entry + ": its " + LibraryFileName(build) + " is drawn by " + TraitsOf(build).runner +
                ", which this program was built without, as no build of that " + TraitsOf(build).name +
                " was found (scripts/library.sh makes one; then build again)";
        return std::nullopt;
    }
    return build;
}

bool IdentifyBuildSides(std::vector<Side>& sides, std::string& error)
{
    std::vector<std::string> names, keys;
    for (Side& side : sides) {
        if (!RunsInRunner(side))
            continue;
        // A runner that cannot load its library would draw nothing: one
        // frame a trial, read as a measured rate.
        std::string reason;
        const std::optional<LoadedLibraries> libraries = LibrariesInRunner(side, reason);
        if (!libraries) {
            error = RefusalOf(side, reason);
            return false;
        }
        if (side.folder.empty())
            continue;
        const LoadedLibrary* own = Loaded(*libraries, LibraryFileName(side));
        if (!own || own->file.empty() || own->file != ResolvedFile(side.folder + "/" + LibraryFileName(side))) {
            error = Entry(side) + ": its runner loaded " + LibraryFileName(side) + " from " +
                    (own && !own->file.empty() ? own->file : "an unknown place") + ", not from the folder";
            return false;
        }
        if (const std::optional<std::string> passedOver = ChainPassedOver(side, *libraries)) {
            error = Entry(side) + ": " + *passedOver;
            return false;
        }
        NameBuild(side, *own, ChainInFolder(side, *libraries), names, keys);
    }
    // Beside a build of its own library, the library the linker finds is
    // named by its version too: "SDL 1.2.15" against "SDL 1.2.60 (...)".
    for (Side& side : sides) {
        const bool besideABuild = std::any_of(sides.begin(), sides.end(), [&side](const Side& other) {
            return !other.folder.empty() && other.library == side.library;
        });
        if (side.folder.empty() && besideABuild) {
            std::string reason;
            const std::optional<LoadedLibraries> libraries = LibrariesOfSide(side, reason);
            if (libraries && !libraries->empty() && !VersionOf(libraries->front()).empty())
                side.name = std::string(TraitsOf(side).name) + " " + VersionOf(libraries->front());
        }
    }
    return true;
}
