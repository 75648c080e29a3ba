/*
 * Reads a font file whole into memory and checks, from its big-endian fields, that its table
 * directory and tables fit within its length. IsWholeFontFile finds where the font starts and
 * IsWholeFontAt checks the directory there. BigEndian tests no bounds, so its callers compare
 * sizes before they read.
 */
#include "sides/shared/font_file.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::uint64_t BigEndian(const std::string& bytes, std::uint64_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::uint64_t>(i)]);
    return value;
}

// The font whose table directory starts at offset: its directory and its
// tables within the file.
bool IsWholeFontAt(const std::string& bytes, std::uint64_t offset)
{
    if (offset + 12 > bytes.size())
        return false;
    const std::uint64_t tag = BigEndian(bytes, offset, 4);
    if (tag != 0x00010000 && tag != 0x74727565 /* true */ && tag != 0x4f54544f /* OTTO */)
        return false;
    const std::uint64_t tables = BigEndian(bytes, offset + 4, 2);
    if (tables == 0 || offset + 12 + 16 * tables > bytes.size())
        return false;
    for (std::uint64_t t = 0; t < tables; ++t) {
        const std::uint64_t entry = offset + 12 + 16 * t;
        // Table offsets count from the start of the file, not of the font. Both fields are 32 bits
        // wide and summed in 64, so 0xFFFFFFFF + 1 cannot wrap to 0 and pass.
        if (BigEndian(bytes, entry + 8, 4) + BigEndian(bytes, entry + 12, 4) > bytes.size())
            return false;
    }
    return true;
}

}  // namespace

bool IsWholeFontFile(const char* fileName)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error))
        return false;
    std::ifstream file(fileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.is_open() || bytes.size() < 12)
        return false;
    // A collection keeps its first font's offset in bytes 12 to 15, hence the 16 bytes asked for.
    if (BigEndian(bytes, 0, 4) == 0x74746366 /* ttcf */)
        return bytes.size() >= 16 && IsWholeFontAt(bytes, BigEndian(bytes, 12, 4));
    return IsWholeFontAt(bytes, 0);
}
