/*
 * Keeps the fixed table of tests and runs one trial of a test on a side, in a runner process or
 * through the library's function in this one. A row's workload is also the index into the names
 * and into a library's functions.
 */
#include "tables/tests.h"

#include "tables/libraries.h"
#include "tables/side_runner.h"

#include <string>

const std::vector<TestRow>& TestSequence()
{
    static const std::vector<TestRow> sequence = {
        {kSprites, kWorkloadNames[kSprites], "1/ Test : sprites", true},
        {kAlphaSprites, kWorkloadNames[kAlphaSprites], "2/ Test : alpha-blended sprites", true},
        {kRotatingSprites, kWorkloadNames[kRotatingSprites], "3/ Test : rotating sprites", true},
        {kStaticText, kWorkloadNames[kStaticText], "4/ Test : static text", false},
        {kDynamicText, kWorkloadNames[kDynamicText], "5/ Test : dynamic text", false},
    };
    return sequence;
}

bool operator==(const TestRow& a, const TestRow& b)
{
    // Makes a string of one name so that characters are compared, not pointers.
    return std::string(a.name) == b.name;
}

bool operator!=(const TestRow& a, const TestRow& b)
{
    return !(a == b);
}

const TestRow& TestOf(Workload workload)
{
    for (const TestRow& row : TestSequence())
        if (row.workload == workload)
            return row;
    return TestSequence().front();
}

int RunTest(const TestRow& row, const Side& side, const Trial& trial)
{
    // Checked first because a side drawn only in its runner has no in-process library to call.
    if (RunsInRunner(side))
        return RunTrialInRunner(side, row.name, trial);
    return InProcessLibraryOf(side)->workloads[row.workload](trial);
}

void ReleaseSideCaches()
{
    // Libraries not linked here, or with nothing to release, are skipped.
    for (const RegisteredLibrary& library : Libraries())
        if (library.inProcess && library.inProcess->releaseCaches)
            library.inProcess->releaseCaches();
}
