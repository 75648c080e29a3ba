#pragma once

// One frame of each workload drawn through Allegro from the snapshots' fixed
// scene, with the Allegro side's own drawing code.

#include "sides/shared/scene.h"
#include "sides/shared/snapshot_frames.h"

#include <string>
#include <vector>

// False, with a one-line reason, if Allegro or an input file could not be
// set up; the display is closed again either way.
bool DrawSnapshotsAllegro(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error);
