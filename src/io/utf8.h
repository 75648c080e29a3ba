#pragma once

// Text from outside the program (a folder's path, a label) goes into the
// results files and the history, which hold UTF-8, and into the report's
// lines: other bytes, and control characters, are refused where they come
// in, not found when a file or a line is written.

#include <string>

// Whether text is well-formed UTF-8: no stray continuation byte, no
// sequence cut short, overlong or past U+10FFFF, no surrogate.
bool IsUtf8(const std::string& text);

// Whether text holds a control character (a newline, a tab, DEL), which
// would break the line it is written in.
bool HoldsControlCharacter(const std::string& text);
