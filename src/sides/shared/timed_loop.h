#pragma once

// The timed loop of every side's test, written once: each library supplies
// its clock, its budget as that clock counts it, and how it draws, reads
// back and presents a frame. So each side's loop still reads its own
// library's clock and calls its own present.

#include "sides/shared/counted_work.h"
#include "sides/shared/trial.h"

#include <optional>
#include <type_traits>

// A library's clock of whole ticks (milliseconds), as now() reads it: SDL's
// tick counter, or Allegro's clock in whole milliseconds. Made, it reads the
// timer's start; the workloads ask it for the ticks since.
template <typename Ticks, Ticks (*Now)()>
class TickClock {
public:
    TickClock() : start_(Now()) {}
    bool Within(Ticks budget) const { return Now() < start_ + budget; }
    // The clock a frame is drawn on: read when the workload asks, or, for
    // counted frame k, at k/60 s whatever the clock says.
    TickClock ForFrame(std::optional<int> counted) const
    {
        return counted ? TickClock(start_, static_cast<Ticks>(CountedFrameTicks(*counted))) : TickClock(start_, {});
    }
    Ticks ElapsedTicks() const { return fixed_ ? *fixed_ : Now() - start_; }

private:
    TickClock(Ticks start, std::optional<Ticks> fixed) : start_(start), fixed_(fixed) {}
    Ticks start_;
    std::optional<Ticks> fixed_;
};

// Runs the trial's frames on Clock (made at the timer's start, it has
// Within(budget) and ForFrame(counted frame), as TickClock), within budget
// as that clock counts it. draw(workload) clears the frame and draws the
// workload, returning what it returns; capture() reads the frame back and
// present() shows it. drawWorkload(clock) draws one frame's workload on the
// frame's clock; one that returns bool ends the test as failed by returning
// false. A stop request ends the loop after the frame under way.
template <typename Clock, typename Budget, typename Draw, typename Capture, typename Present, typename DrawWorkload>
int RunTimedLoop(const Trial& trial, Budget budget, Draw&& draw, Capture&& capture, Present&& present,
                 DrawWorkload&& drawWorkload)
{
    // The record starts first: were the thread held up between the two, the
    // frames recorded still span the whole budget.
    StartFrameTimes(trial.frameTimes);
    const Clock started;
    return RunFrames(
        trial, [&] { return started.Within(budget); },
        [&](int frame) {
            const Clock clock = started.ForFrame(CountsWork(trial) ? std::optional<int>(frame) : std::nullopt);
            const auto workload = [&] { return drawWorkload(clock); };
            if constexpr (std::is_same_v<decltype(workload()), bool>) {
                if (!draw(workload))
                    return false;
            } else {
                draw(workload);
            }
            ShowFrame(trial, capture, present);
            return true;
        });
}
