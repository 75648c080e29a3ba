#include "tables/tests.h"

#include "tables/libraries.h"
#include "tables/side_runner.h"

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

const TestRow& TestAt(int index)
{
    return TestSequence()[static_cast<size_t>(index)];
}

int RunTest(const TestRow& row, const Side& side, const Trial& trial)
{
    if (RunsInRunner(side))
        return RunTrialInRunner(side, row.name, trial);
    return InProcessLibraryOf(side)->workloads[row.workload](trial);
}

void ReleaseSideCaches()
{
    for (const RegisteredLibrary& library : Libraries())
        if (library.inProcess && library.inProcess->releaseCaches)
            library.inProcess->releaseCaches();
}
