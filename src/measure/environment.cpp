/*
 * Fills one Environment record from the X display, the benchmark's libraries, the Linux system
 * files and the compiler's macros. ProbeEnvironment drives it: the two helpers write their
 * findings straight into the record it passes them, then it asks each side in turn and reads the
 * machine and build last. A source that cannot be read does not stop the rest; its fields stay
 * absent, empty or "unknown".
 */
#include "measure/environment.h"

#include <X11/Xlib.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace {

// The value of the first "key: value" or key=value line of a file that
// starts with the key.
std::string ValueInFile(const char* path, const std::string& key, char separator)
{
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        // The key matches as a prefix, and the first such line that has the separator wins, so
        // /proc/cpuinfo gives its first processor's entry.
        if (line.rfind(key, 0) != 0)
            continue;
        const size_t at = line.find(separator);
        if (at == std::string::npos)
            continue;
        std::string value = line.substr(at + 1);
        // Strips blanks and quotes from both ends: PRETTY_NAME="Some OS" gives Some OS. For a
        // value of nothing else, both searches return npos; the first erase empties it and npos +
        // 1 wraps to 0, which is in range.
        value.erase(0, value.find_first_not_of(" \t\""));
        value.erase(value.find_last_not_of(" \t\"") + 1);
        return value;
    }
    return "unknown";
}

void ProbeDisplay(Environment& environment)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    // Xlib owns these strings, so they are copied into the record before XCloseDisplay frees them.
    environment.xDisplay = DisplayString(display);
    environment.xVendor = ServerVendor(display);
    environment.xRelease = VendorRelease(display);
    const int screen = DefaultScreen(display);
    environment.screenWidth = DisplayWidth(display, screen);
    environment.screenHeight = DisplayHeight(display, screen);
    environment.screenDepth = DefaultDepth(display, screen);
    XCloseDisplay(display);
}

void DescribeLibraries(Environment& environment)
{
    for (LibraryDescription& library : DescribeLibrariesOfEveryRecord()) {
        for (auto& field : library.fields)
            environment.libraryFields.push_back(std::move(field));
        // The first library with a renderer supplies all three strings, so they describe one
        // driver.
        if (!environment.glRenderer && library.glRenderer) {
            environment.glVendor = library.glVendor;
            environment.glRenderer = library.glRenderer;
            environment.glVersion = library.glVersion;
        }
    }
}

}  // namespace

std::string InstructionSetFeatures(const std::string& flags)
{
    // Whole words are compared, so "avx2" alone does not count as "avx". The list below sets the
    // order: "fma avx2 avx" gives "avx avx2 fma".
    std::set<std::string> offered;
    std::istringstream words(flags);
    for (std::string word; words >> word;)
        offered.insert(word);
    std::string features;
    for (const char* feature : {"sse2", "ssse3", "sse4_1", "sse4_2", "avx", "avx2", "fma", "f16c", "bmi1", "bmi2",
                                "avx512f", "avx512bw", "avx512vl", "avx512_vnni"})
        if (offered.count(feature))
            features += (features.empty() ? "" : " ") + std::string(feature);
    return features;
}

Environment ProbeEnvironment(AllocatorPolicy allocator, const Placement& placement, const std::vector<Side>& sides)
{
    Environment environment;
    environment.allocator = allocator;
    environment.freedMemoryKept = FreedMemoryStaysWithTheProcess();
    environment.placement = placement;
    ProbeDisplay(environment);
    DescribeLibraries(environment);
    for (const Side& side : sides) {
        for (auto& field : DescribeSideLibrary(side))
            environment.sideLibraries.push_back(std::move(field));
        // A side whose libraries cannot be found gets no entry and its reason is dropped, so look
        // entries up by key, not by position.
        std::string unused;
        if (std::optional<LoadedLibraries> libraries = LibrariesOfSide(side, unused))
            environment.libraries.emplace_back(side.key, std::move(*libraries));
    }

    environment.cpuModel = ValueInFile("/proc/cpuinfo", "model name", ':');
    environment.cpuFeatures = InstructionSetFeatures(ValueInFile("/proc/cpuinfo", "flags", ':'));
    // May be 0, where the library cannot tell.
    environment.logicalCores = static_cast<int>(std::thread::hardware_concurrency());
    environment.operatingSystem = ValueInFile("/etc/os-release", "PRETTY_NAME", '=');
    utsname system;
    if (uname(&system) == 0)
        environment.kernel = std::string(system.sysname) + " " + system.release + " " + system.machine;
#if defined(__clang__)
    // Clang defines __GNUC__ too, so it has to be tested for first.
    environment.compiler = "Clang " __clang_version__;
#elif defined(__GNUC__)
    environment.compiler = "GCC " __VERSION__;
#endif
    environment.buildType = BENCH_BUILD_TYPE;
#ifdef __OPTIMIZE__
    environment.optimised = true;
#endif
#ifdef __SANITIZE_ADDRESS__
    environment.sanitised = true;
#endif
    return environment;
}
