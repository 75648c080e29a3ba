/*
 * Prints the probed environment for the libraries built in and for each side the options give by
 * folder, then returns 0 whatever the probe found.
 */
#include "driver/commands.h"

#include "measure/environment.h"
#include "measure/placement.h"
#include "report/environment_report.h"

#include <iostream>

int PrintEnvironmentCommand(const Options& options)
{
    // Every library, and each build the command line names.
    std::vector<Side> described = BuiltSides();
    for (const Side& side : options.sides)
        if (!side.folder.empty())
            described.push_back(side);
    WriteEnvironment(std::cout, ProbeEnvironment(options.allocator, DetectPlacement(), described));
    return 0;
}
