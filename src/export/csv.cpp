/*
 * Writes results as CSV in one of two layouts: a row per test, run and side, or, for a sweep, a
 * row per test and number of sprites with a column per side. CsvField quotes text for both, and
 * for the CSV of a count as well; figures are streamed as they are.
 */
#include "export/csv.h"

#include "tables/tests.h"

#include <sstream>

std::string CsvField(const std::string& text)
{
    // Text without a comma, a quote or a line break needs no quoting and is returned unchanged,
    // the empty string included.
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled, so a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

namespace {

// RFC 4180 ends every record with CRLF.
const char* const kEnd = "\r\n";

std::string SweepCsv(const SweepSummary& sweep)
{
    std::ostringstream csv;
    // Ten significant digits, where a stream's default of six would turn 1234.5678 into 1234.57.
    csv.precision(10);
    csv << "test,sprites";
    for (const Side& side : sweep.sides)
        csv << ',' << CsvField(side.key + "_fps");
    csv << kEnd;
    for (const SweepTestSummary& test : sweep.tests)
        for (const SweepPointSummary& point : test.points) {
            csv << CsvField(test.test.name) << ',' << point.sprites;
            // The rates carry no names, so they must be in the order of sweep.sides, which the
            // headings follow.
            for (const double rate : point.framesPerSecond)
                csv << ',' << rate;
            csv << kEnd;
        }
    return csv.str();
}

}  // namespace

std::string CsvExport(const Results& results)
{
    // A sweep replaces the table of runs altogether, so a reader has to tell the two layouts apart
    // by the header row.
    if (results.analysis.sweep)
        return SweepCsv(*results.analysis.sweep);
    const MeasurementSummary& measurement = results.analysis.measurement;
    std::ostringstream csv;
    csv.precision(10);
    csv << "test,run,side,first,frames,seconds,median_ms,p90_ms,p99_ms,max_ms,first_frame_ms,startup_frames,"
           "startup_ms,steady_fps"
        << kEnd;
    for (const TestSummary& test : measurement.tests) {
        const std::string name = CsvField(test.test.name);
        for (const RunSummary& run : test.runSummaries)
            for (size_t side = 0; side < measurement.sides.size(); ++side) {
                // Trials are looked up by the side's place in measurement.sides, not by the order
                // they ran in. That order shows in the "first" column, taken from run.order, which
                // repeats the same name on each row of a run and must not be empty.
                const TrialSummary& trial = run.trials[side];
                const FrameTimeSummary& times = trial.frameTimes;
                csv << name << ',' << run.run << ',' << CsvField(measurement.sides[side].name) << ','
                    << CsvField(run.order.front().name) << ',' << trial.frames << ',' << trial.seconds << ','
                    << times.medianMs << ',' << times.p90Ms << ',' << times.p99Ms << ',' << times.maxMs << ','
                    << times.firstMs << ',' << trial.steady.startupFrames << ',' << trial.steady.startupMs << ','
                    << trial.steady.framesPerSecond << kEnd;
            }
    }
    return csv.str();
}
