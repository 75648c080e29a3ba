#include "driver.h"
#include "support.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>
#include <sstream>

namespace {

struct ReportCase {
    int sdl, sfml;
    const char* comparison;
};

TEST(Report, CountLinesComparisonAndEmptyLine)
{
    const ReportCase cases[] = {
        {400, 1000, "--> SFML is 250% faster than SDL"},
        {1000, 400, "--> SFML is 40% faster than SDL"},
        {500, 500, "--> SFML is 100% faster than SDL"},
        {3, 2, "--> SFML is 66% faster than SDL"},
        {1, 900, "--> SFML is 90000% faster than SDL"},
        {1, 1, "--> SFML is 100% faster than SDL"},
        {INT_MAX, INT_MAX, "--> SFML is 100% faster than SDL"},
        {1, INT_MAX, "--> SFML is 214748364700% faster than SDL"},
        {7, 0, "--> SFML is 0% faster than SDL"},
        {0, 50, "--> SFML cannot be compared: SDL displayed no frame"},
        {0, 0, "--> SFML cannot be compared: SDL displayed no frame"},
    };
    for (const ReportCase& c : cases) {
        std::ostringstream out;
        WriteReport(out, c.sdl, c.sfml);
        EXPECT_EQ(out.str(), "SDL  displayed " + std::to_string(c.sdl) + " frames\n" +
                                 "SFML displayed " + std::to_string(c.sfml) + " frames\n" +
                                 c.comparison + "\n\n")
            << "SDL " << c.sdl << ", SFML " << c.sfml;
    }
}

TEST(WaitForEnter, EndsOnNewlineOnTenThousandCharactersOrAtEndOfInput)
{
    struct Case {
        std::string input;
        std::string left;
    } const cases[] = {
        {"\n", ""},
        {"typed line\nnext", "next"},
        {std::string(20000, 'x'), std::string(10000, 'x')},
        {std::string(9999, 'x') + "\nrest", "rest"},
        {"", ""},
        {"no newline", ""},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.input);
        WaitForEnter(in);
        std::string left((std::istreambuf_iterator<char>(in.rdbuf())), std::istreambuf_iterator<char>());
        EXPECT_EQ(left, c.left) << "input of " << c.input.size() << " characters";
    }
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Without input files every test that loads an image or opens the font with
// SDL fails and counts 1. The SFML text tests draw no text but still count
// their frames.
TEST(Program, PrintsTheWholeReportAndExitsZeroWithoutInputFiles)
{
    ScopedWorkDir dir({});
    const ProgramRun run = RunBenchProgram({}, Input::Pipe, "\n");
    EXPECT_EQ(run.status, 0);

    std::vector<std::string> expected;
    for (const TestRow& row : TestSequence()) {
        std::ostringstream report;
        report << row.heading << "\n";
        WriteReport(report, 1, 1);
        for (const std::string& line : Lines(report.str()))
            expected.push_back(line);
    }
    expected.push_back("Press enter to exit...");
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_EQ(lines.size(), expected.size()) << run.output;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool sfmlTextCount = expected[i].rfind("SFML displayed", 0) == 0 && lines[i - 2].find("text") != std::string::npos;
        if (sfmlTextCount) {
            EXPECT_GT(std::stoi(lines[i].substr(15)), 1) << lines[i];
            EXPECT_EQ(lines[i].substr(0, 15) + "#" + lines[i].substr(lines[i].size() - 7), "SFML displayed # frames");
            ++i;  // the comparison line follows from that count
            EXPECT_EQ(lines[i], ComparisonLine(1, std::stoi(lines[i - 1].substr(15))));
            continue;
        }
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
    }
    EXPECT_EQ(TestSequence().size(), 5u);
}

}  // namespace
