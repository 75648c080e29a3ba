#pragma once

// The manual --help prints around the options' own lines: what the program
// does, before them, and how each mode works, after them.

extern const char* const kProgramDescription;
extern const char* const kProgramNotes;
