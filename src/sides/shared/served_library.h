#pragma once

// The library a runner of its own serves (programs/library_runner_main.cpp):
// each folder of a library drawn only in its runner defines it in its
// served_library.cpp, which the runner is linked with, so that the runner's
// main names no library and the side reaches nothing above it.

#include "sides/shared/library.h"

const Library& ServedLibrary();
