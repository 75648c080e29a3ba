#pragma once

// One frame of each workload drawn through raylib from the snapshots' fixed
// scene, with the raylib side's own drawing code.

#include "sides/shared/scene.h"
#include "sides/shared/snapshot_frames.h"

#include <string>
#include <vector>

// False, with a one-line reason, if raylib or an input file could not be
// set up; the window is closed again either way.
bool DrawSnapshotsRaylib(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error);
