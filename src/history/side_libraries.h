#pragma once

// What each side drew through, as a history and a results file record it:
// a measurement is compared with an earlier one side by side only where
// both drew through the same libraries.

#include "analyse/change.h"

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>

// Each side's libraries as its process mapped them (the files, links
// resolved, and the versions they report), by side key, as text that is
// equal exactly when they are the same: from the environment's record of
// them, or from that record as JSON text (empty: none). A side whose
// libraries are not recorded (results of earlier versions) is absent.
using SideLibraries = std::map<std::string, std::string>;
SideLibraries SideLibrariesOf(const nlohmann::ordered_json& environment);
SideLibraries SideLibrariesOfRecord(const std::string& librariesJson);

// Leaves out of an earlier measurement's test the sides that drew through
// other libraries then than now, with every ratio they are in, and names
// them in its otherLibraries.
void LeaveOutSidesOfOtherLibraries(SavedTest& saved, const SideLibraries& then, const SideLibraries& now);
