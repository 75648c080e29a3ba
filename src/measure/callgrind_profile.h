#pragma once

// Callgrind's output file, read into where the work went.

#include "measure/work_breakdown.h"

#include <istream>
#include <optional>
#include <string>

// Reads a callgrind file of one event (Ir) by line: every shared object's
// own work, the costliest functions, and the work below each function of
// another object that programFile's code called. Nullopt, with a one-line
// reason in error, where the file cannot be read or its parts do not add up
// to the total it states.
std::optional<WorkBreakdown> ReadCallgrindProfile(std::istream& file, const std::string& programFile,
                                                  std::string& error);
