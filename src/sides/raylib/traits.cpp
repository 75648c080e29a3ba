#include "sides/raylib/traits.h"

namespace {

// raylib is linked with GLFW, a library of its own that a build of raylib
// may bring or leave to the system's. The side asks GLFW its version
// itself, through none of the calls LibraryBeneath names.
constexpr LibraryBeneath kBeneathRaylib[] = {{"libglfw.so.3", {}}, {nullptr, {}}};

}  // namespace

const LibraryTraits kTraitsRaylib = LibraryTraits{"raylib", "raylib", "libraylib.so.600", "sdl-sfml-raylib"}
                                        .ThroughOpenGl()
                                        .OwnProcess()
                                        .Beneath(kBeneathRaylib)
                                        .DrawnThrough("raylib over GLFW")
                                        .Coloured("#16a085");
