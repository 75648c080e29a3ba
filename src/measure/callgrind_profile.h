#pragma once

// Callgrind's output file, read into where the work went.

#include "measure/work_breakdown.h"

#include <istream>
#include <optional>
#include <string>
#include <vector>

// Reads a callgrind file of one event (Ir) by line: every shared object's
// own work, the costliest functions, and the work below each function of
// another object that programFile's code called. Nullopt, with a one-line
// reason in error, where the file cannot be read or its parts do not add up
// to the total it states.
std::optional<WorkBreakdown> ReadCallgrindProfile(std::istream& file, const std::string& programFile,
                                                  std::string& error);

// The files at paths (callgrind's dumps of one process, a frame each) read
// as one: each part's work summed over them. Nullopt, with a one-line
// reason in error, where one is missing or cannot be read, or their parts
// do not add up to their totals.
std::optional<WorkBreakdown> ReadCallgrindProfiles(const std::vector<std::string>& paths,
                                                   const std::string& programFile, std::string& error);

// The file callgrind writes a counted frame's work to (its dump at the
// frame's end, the frames from 1), for the file a count named.
std::string CountedFrameFile(const std::string& profileFile, int frame);
