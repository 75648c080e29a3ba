/*
 * Runs a count of work from start to exit status. The history is opened and the earlier count read
 * before the counting starts, so a history that cannot be used ends the command before the long
 * work. The finished count then goes to the report, the exports and the history in turn. The exit
 * status is chosen last, from what went wrong along the way.
 */
#include "driver/commands.h"

#include "driver/counted_work.h"
#include "driver/session.h"
#include "export/count_json.h"
#include "export/count_tables.h"
#include "export/results.h"
#include "process/error_stream.h"
#include "sides/shared/stop.h"

#include <iostream>
#include <sstream>

namespace {

// The count as each export's format writes it.
std::string CountExport(const CountedWork& work, ExportFormat format, const std::string& started)
{
    if (format == ExportFormat::kCsv)
        return CountCsv(work.count, work.figures);
    if (format == ExportFormat::kMarkdown)
        return CountMarkdown(work.count, work.figures);
    if (format == ExportFormat::kHtml)
        return CountHtml(work.count, work.figures, started);
    return work.document;
}

// The exit status of a count in which every side of every test failed, as
// --help gives it: apart from a usage error's and a signal's, so that a
// script sees that there are no figures.
constexpr int kNothingCountedStatus = 3;

bool NothingCounted(const Count& count)
{
    // One side with a counted frame is enough; a count with no tests at all is also nothing
    // counted.
    for (const TestCount& test : count.tests)
        for (const SideCount& side : test.sides)
            if (side.frames > 0)
                return false;
    return true;
}

}  // namespace

int CountCommand(const Options& options, const CountTools& tools, const std::vector<ExportTarget>& exports)
{
    std::unique_ptr<HistoryStore> history;
    std::vector<std::string> historyWarnings;
    if (!OpenHistoryOrRefuse(options, exports, history, historyWarnings))
        return 2;
    const std::string started = UtcTimestamp();
    ErrorStreamCapture probeMessages;
    const Environment environment = ProbeEnvironment(options.allocator, Placement(), options.sides);
    probeMessages.Finish();
    // Looked up before this count is saved, so never itself.
    std::optional<nlohmann::ordered_json> earlier;
    if (!ReadHistoryOrRefuse(history.get(), exports, [&](const HistoryStore& store) {
            earlier = EarlierCount(store, options, environment);
        }))
        return 2;
    // The history's warnings wait until here, so a refusal above is not mixed with them.
    ProgressOutput progress;
    progress.err = &std::cerr;
    for (const std::string& warning : historyWarnings)
        ShowWarning(progress, warning);
    const CountedWork work = CountAndCompare(options, tools, environment, started, earlier, progress);
    // When an export takes standard output, the report goes into a stream that is thrown away,
    // which keeps its text out of the exported data.
    std::ostringstream nowhere;
    WriteCountedWork(ExportsToStandardOutput(exports) ? nowhere : std::cout, work, options.verbose,
                     CountNoisePercent(options));
    bool exported = true;
    // The call stands left of && so that the remaining exports are still written after one fails;
    // the save to the history below follows the same rule.
    for (const ExportTarget& target : exports)
        exported = WriteExport(target, CountExport(work, target.format, started), std::cout, std::cerr) && exported;
    exported = SaveToHistory(history.get(), work.document, options) && exported;
    // From here the order sets which status wins: a signal, then nothing counted, then a failed
    // output, then the gate. If the gate gives 4 and an export failed, the command returns 1.
    if (work.count.interrupted)
        return StatusForSignal(StopSignal());
    if (NothingCounted(work.count))
        return kNothingCountedStatus;
    int gateStatus = 0;
    if (options.failOnRegression) {
        RegressionGate gate;
        GateCountedWork(gate, work, CountNoisePercent(options));
        gateStatus = GateVerdict(GateOutput(exports), gate,
                                 "no earlier count of the same kind in the history, and no build of a library after "
                                 "another in --sides",
                                 exported);
    }
    return exported ? gateStatus : 1;
}
