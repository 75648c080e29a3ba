#pragma once

// Text kept deflated (zlib's format): a trial's frame times, which a
// history file keeps as a JSON array of thousands of numbers, take a third
// of the room or less.

#include <optional>
#include <string>
#include <vector>

std::vector<unsigned char> Deflated(const std::string& text);

// The text back; nullopt where bytes are not a whole zlib stream.
std::optional<std::string> Inflated(const void* bytes, size_t size);
