#pragma once

#include "sides/shared/library_traits.h"

// raylib over GLFW, drawing through OpenGL. raylib keeps one window, one
// batch and one clock per process: it always draws in a process of its own.
extern const LibraryTraits kTraitsRaylib;
