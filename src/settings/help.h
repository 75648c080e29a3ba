#pragma once

// The manual --help prints around the options' own lines: what the program
// does, before them, and how each mode works, after them; and the sides
// --sides takes. The sides come from the registry (tables/libraries.h).

#include <string>

std::string ProgramDescription();
extern const char* const kProgramNotes;

// --sides' own help: every library by key, with what it draws through and
// whether it draws in a process of its own, and the plain benchmark's.
std::string SidesOptionHelp();
