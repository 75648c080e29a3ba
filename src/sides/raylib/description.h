#pragma once

// What the raylib side says of its library, for the environment record:
// "raylib_version" and "glfw_version" as loaded (sides/raylib/libraries.h),
// then, from the window its trials open, "raylib_renderer", the graphics API
// raylib draws through ("opengl 3.3"), and "raylib_vsync", whether it asked
// GLFW for vertical sync; both absent where no window could be opened.

#include "sides/shared/library.h"

LibraryDescription DescribeRaylib();
