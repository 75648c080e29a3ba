#pragma once

// The X server's work for a side's counted frames (--count-x-server): a
// private Xvfb under callgrind for each counted trial, its instrumentation
// off until the side's runner, at its marks round the counted frames, has
// it turned on, each frame's work written apart, and off (through
// Valgrind's vgdb, once the server has drawn every request sent before). Its work then joins the side's breakdown,
// each of its libraries named as the X server's.

#include "measure/work_breakdown.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

class CountedXServer {
public:
    // Starts xvfb (its path) under valgrind, callgrind's file at
    // profileFile, its cache simulation on where asked; Started() says
    // whether it is up and drawing.
    CountedXServer(const std::string& valgrind, const std::string& xvfb, const std::string& profileFile,
                   bool simulateCaches);
    ~CountedXServer();
    CountedXServer(const CountedXServer&) = delete;
    CountedXServer& operator=(const CountedXServer&) = delete;

    bool Started() const { return !display_.empty(); }
    const std::string& Failure() const { return failure_; }

    // What the side's runner needs: the server's display, its process and
    // vgdb.
    std::vector<std::string> RunnerVariables() const;

    // Its work in the counted frames given (from 1), read from the files
    // its callgrind wrote at each one's end, or nullopt with the reason in
    // error.
    std::optional<WorkBreakdown> WorkIn(const std::vector<int>& frames, std::string& error) const;

private:
    pid_t server_ = -1;
    std::string display_, vgdb_, profileFile_, xvfb_, failure_;
};

// The side's breakdown with the X server's work added: its libraries and
// functions as parts of their own ("X server: libc"), its total to the
// side's.
void AddXServerWork(WorkBreakdown& side, const WorkBreakdown& server);

// The name a part of the X server's work goes by.
std::string XServerPartName(const std::string& library);
