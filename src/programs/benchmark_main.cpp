/*
 * Readies the process, reads the options and hands them to RunBenchmark, whose result is the exit
 * status.
 */
#include "driver/driver.h"
#include "process/allocator.h"
#include "process/standard_streams.h"
#include "settings/options.h"
#include "sides/shared/random.h"
#include "sides/shared/stop.h"

#include <iostream>
#include <optional>

int main(int argc, char** argv)
{
    OpenClosedStandardStreams();
    InstallStopHandlers();
    Options options;
    // Tests that a status is present, so a status of 0 ends the program too.
    if (const std::optional<int> status = ParseOptions(argc, argv, options, std::cout, std::cerr))
        return *status;
    options.allocator = ApplyAllocatorPolicy(options.allocator);
    SeedGeneratorAtStart();
    return RunBenchmark(options);
}
