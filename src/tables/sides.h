#pragma once

// The libraries the benchmark compares, one row each. Results, summaries and
// exports hold a list of sides and look each one up here; the first side of
// a list is the one every other is compared with.

#include <optional>
#include <string>
#include <vector>

enum class Side { kSDL, kSFML, kSDL2, kAllegro };
constexpr int kSideCount = 4;

struct SideRow {
    Side side;
    const char* name;  // as the report writes it: "SDL"
    const char* key;   // in the exports' field names: "sdl"
    // Its frames are copied by the X server as they are presented, so its
    // trials draw on the X server's CPU where that is known.
    bool besideXServer;
    // It draws through OpenGL (SDL2 by the renderer it chooses here), whose
    // renderer may be a software rasteriser on the CPU.
    bool throughOpenGl;
};

const SideRow& SideAt(Side side);
const char* SideName(Side side);
const char* SideKey(Side side);

// The side whose key this is; none for a key no side has.
std::optional<Side> SideOfKey(const std::string& key);

// The sides of the plain benchmark, SDL first.
const std::vector<Side>& DefaultSides();

// Every side, in the order of the Side enumeration.
std::vector<Side> AllSides();

// The order the sides run in during run number run (from 1): the list turned
// by one place per run, so that each goes first in turn and a slow drift of
// the machine favours none. Run 1 keeps the list's order.
std::vector<Side> RunOrder(const std::vector<Side>& sides, int run);
