#pragma once

// Each side's frames of the snapshots' fixed scene, for the snapshot tool
// and the parity tests to set side by side: one frame of each workload,
// drawn with the side's own drawing code, in this process or, for a side
// that runs in a process of its own, there.

#include "sides/shared/scene.h"
#include "sides/shared/snapshot_frames.h"
#include "tables/sides.h"

#include <string>
#include <vector>

// False, with a one-line reason, when the side cannot draw them.
bool DrawSnapshotsOf(const Side& side, const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error);
