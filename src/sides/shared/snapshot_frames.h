#pragma once

// One frame of each workload drawn from the snapshots' fixed scene, as each
// side hands its frames to the snapshot tool.

#include "sides/shared/picture.h"
#include "sides/shared/workloads.h"

#include <array>

using Frames = std::array<Picture, kWorkloadCount>;
