#pragma once

// One frame of each workload drawn through SFML from the snapshots' fixed
// scene, with the SFML side's own drawing code.

#include "sides/shared/scene.h"
#include "sides/shared/snapshot_frames.h"

#include <string>
#include <vector>

// False, with a one-line reason, if SFML or an input file could not be set
// up; the window is closed again either way.
bool DrawSnapshotsSFML(const std::vector<ScenePlacement>& scene, Frames& frames, std::string& error);
