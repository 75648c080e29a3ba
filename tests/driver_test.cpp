/*
 * Pins the text of the plain report, the wait for Enter and a whole run of the bench program
 * without input files. PlainReport puts two frame counts through the same summary and writer as
 * the program uses. The report test holds that text against literal lines, and the program test
 * then uses PlainReport to build the block it expects for each test. If the report's wording
 * changes, the literals in the report test have to change with it.
 */
#include "driver/driver.h"
#include "report/plain_report.h"
#include "support.h"
#include "tables/tests.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <sstream>

namespace {

// The plain report of one run of a test with these counts.
std::string PlainReport(int sdl, int sfml)
{
    RunResult run;
    run.run = 1;
    run.order = DefaultSides();
    // Trials stand in the order of DefaultSides, SDL at 0 and SFML at 1.
    run.trials.resize(2);
    run.trials[0].frames = sdl;
    run.trials[1].frames = sfml;
    std::ostringstream out;
    WritePlainReport(out, DefaultSides(), SummariseTest(DefaultSides(), {TestOf(kSprites), {run}}));
    return out.str();
}

struct ReportCase {
    int sdl, sfml;
    const char* comparison;
};

TEST(Report, CountLinesComparisonAndEmptyLine)
{
    // The percentage is SFML's count times 100 over SDL's, cut to a whole number: 2 of 3 gives 66.
    // INT_MAX times 100 needs more than 32 bits, and a count of 0 for SDL gets words, since
    // nothing can be divided by it.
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
        EXPECT_EQ(PlainReport(c.sdl, c.sfml), "SDL  displayed " + std::to_string(c.sdl) + " frames\n" +
                                 "SFML displayed " + std::to_string(c.sfml) + " frames\n" +
                                 c.comparison + "\n\n")
            << "SDL " << c.sdl << ", SFML " << c.sfml;
    }
}

TEST(WaitForEnter, EndsOnNewlineOnTenThousandCharactersOrAtEndOfInput)
{
    // The newline is consumed and counts among the ten thousand: after 9999 characters it is the
    // last one read, so "rest" stays. Of 20000 characters half are left.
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

// Without input files every test that loads an image or opens the font with
// SDL fails and counts 1. The SFML text tests draw no text but still count
// their frames.
TEST(Program, PrintsTheWholeReportAndExitsZeroWithoutInputFiles)
{
    ScopedWorkDir dir({});
    const ProgramRun run = RunBenchProgram({}, Input::Pipe, "\n");
    EXPECT_EQ(run.status, 0);
    // The plain benchmark adds no messages of its own to the libraries'.
    EXPECT_EQ(run.errors.find("warning"), std::string::npos) << run.errors;

    std::istringstream output(run.output);
    for (const TestRow& row : TestSequence()) {
        std::string block, line;
        // Stays -1 if no line matches, which fails both checks below.
        int sfmlCount = -1;
        // A block is five lines: heading, two counts, comparison and the empty line.
        for (int n = 0; n < 5 && std::getline(output, line); ++n) {
            block += line + "\n";
            std::sscanf(line.c_str(), "SFML displayed %d frames", &sfmlCount);
        }
        const bool text = std::string(row.heading).find("text") != std::string::npos;
        if (text)
            EXPECT_GT(sfmlCount, 1) << row.heading;
        else
            EXPECT_EQ(sfmlCount, 1) << row.heading;
        std::ostringstream expected;
        expected << row.heading << "\n";
        expected << PlainReport(1, sfmlCount);
        EXPECT_EQ(block, expected.str());
    }
    std::string rest((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    EXPECT_EQ(rest, "Press enter to exit...\n");
    EXPECT_EQ(TestSequence().size(), 5u);
}

}  // namespace
