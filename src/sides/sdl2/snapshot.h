#pragma once

// One frame of each workload drawn through SDL2 from the snapshots' fixed
// scene, with the SDL2 side's own drawing code, saved as BMP files
// "<workload>.bmp" in a directory, for the snapshot tool and the parity
// tests to set beside the other sides' frames.

#include "sides/shared/scene.h"

#include <string>
#include <vector>

// False, with a one-line reason, if SDL2, an input file or a file written
// could not be set up; the window is closed again either way.
bool SaveSnapshotsSDL2(const std::vector<ScenePlacement>& scene, const std::string& directory, std::string& error);
