#include "export/csv.h"

#include "driver.h"
#include "statistics.h"

#include <sstream>

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string CsvExport(const Results& results)
{
    // RFC 4180 ends every record with CRLF.
    const char* const end = "\r\n";
    std::ostringstream csv;
    csv.precision(10);
    if (results.sweep) {
        csv << "test,sprites,sdl_fps,sfml_fps" << end;
        for (const SweepResults& test : results.sweep->tests)
            for (const SweepPoint& point : test.points)
                csv << CsvField(TestAt(test.test).name) << ',' << point.sprites << ','
                    << point.sdlRate << ',' << point.sfmlRate << end;
        return csv.str();
    }
    csv << "test,run,side,first,frames,seconds,median_ms,p90_ms,p99_ms,max_ms,first_frame_ms" << end;
    for (const TestResults& test : results.measurement.tests) {
        const std::string name = CsvField(TestAt(test.test).name);
        for (const PairResult& pair : test.runs)
            for (const Side side : {Side::kSDL, Side::kSFML}) {
                const TrialResult& trial = side == Side::kSDL ? pair.sdl : pair.sfml;
                const FrameTimeSummary times = SummariseFrameTimes(trial.frameMs);
                csv << name << ',' << pair.run << ',' << SideName(side) << ',' << SideName(pair.first) << ','
                    << trial.frames << ',' << trial.seconds << ',' << times.medianMs << ',' << times.p90Ms << ','
                    << times.p99Ms << ',' << times.maxMs << ',' << times.firstMs << end;
            }
    }
    return csv.str();
}
