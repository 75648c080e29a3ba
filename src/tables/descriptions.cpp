/*
 * Asks each library what it says of itself and which files it was loaded from, putting the
 * question to the runner or to the in-process library as RunsInRunner decides.
 */
#include "tables/descriptions.h"

#include "tables/libraries.h"
#include "tables/side_runner.h"

namespace {

// In the process that draws the side: this one, or its runner.
LibraryDescription DescribeLibraryOf(const Side& side)
{
    // A runner that gives no answer yields an empty field list, not an error, so the caller cannot
    // tell it from a library with nothing to say.
    if (RunsInRunner(side))
        return {DescriptionInRunner(side).value_or(RecordFields()), {}, {}, {}};
    return InProcessLibraryOf(side)->describe();
}

}  // namespace

std::vector<LibraryDescription> DescribeLibrariesOfEveryRecord()
{
    std::vector<LibraryDescription> descriptions;
    for (const Side& library : AllSides())
        if (TraitsOf(library).inPlainBenchmark)
            descriptions.push_back(DescribeLibraryOf(library));
    return descriptions;
}

RecordFields DescribeSideLibrary(const Side& side)
{
    // The same flag selects libraries in DescribeLibrariesOfEveryRecord, so no library's fields
    // come from both functions.
    if (TraitsOf(side).inPlainBenchmark)
        return {};
    RecordFields fields = DescribeLibraryOf(side).fields;
    // A build's fields beside its library's own: "sdl2@2.32.54-faa6653b sdl2_renderer".
    if (!side.folder.empty())
        for (auto& field : fields)
            field.first = side.key + " " + field.first;
    return fields;
}

std::optional<LoadedLibraries> LibrariesOfSide(const Side& side, std::string& error)
{
    if (RunsInRunner(side))
        return LibrariesInRunner(side, error);
    return InProcessLibraryOf(side)->libraries();
}
