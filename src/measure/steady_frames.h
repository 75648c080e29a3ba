#pragma once

// Work that a frame does once (llvmpipe compiles a shader the first time a
// frame needs it, maybe the fourth) told from the work every frame does, so
// that a count's work per frame is the same at any --frames.

#include "measure/work_breakdown.h"

#include <string>
#include <vector>

// A frame that did more than a steady frame does, and what it did beyond.
struct OneTimeWork {
    int frame = 0;                        // among the counted frames, from 1
    unsigned long long instructions = 0;  // beyond the lighter of the frames beside it
    std::string library;                  // the part that did most of them
};

// A frame whose work exceeds the lighter of the frames beside it by more
// than this share is left out of the work per frame. Against its
// neighbours, not the lightest frame: the rotating sprites' work grows by
// up to 1.5% a frame as the angles open, which is the scene, not one-time
// work; the dynamic text's moves by up to 3% from one string to the next;
// a compile is a frame's work again or more.
constexpr double kOneTimeWorkPercent = 5.0;

// The frames (each one's breakdown, frame 1 first) that carry one-time
// work, first first.
std::vector<OneTimeWork> OneTimeWorkIn(const std::vector<WorkBreakdown>& frames);
