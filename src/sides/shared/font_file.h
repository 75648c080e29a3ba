#pragma once

// True for a TrueType or OpenType file (or the first font of a collection)
// whose table directory and every table it lists lie within the file.
// stb_truetype, which raylib reads fonts with, trusts those offsets and
// reads past the end of a file that is cut short or is no font at all.
bool IsWholeFontFile(const char* fileName);
