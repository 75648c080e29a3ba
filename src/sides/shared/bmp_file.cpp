/*
 * Sets a BMP's real length against the one its header declares; a file that cannot be opened or
 * read gives false.
 */
#include "sides/shared/bmp_file.h"

#include <cstdint>
#include <fstream>

bool IsCutShortBmp(const char* fileName)
{
    std::ifstream file(fileName, std::ios::binary | std::ios::ate);
    const std::streamoff size = file.tellg();
    unsigned char header[6];
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 'B' || header[1] != 'M')
        return false;
    // Little-endian; 0x80 << 24 would overflow an int, hence the cast.
    const std::uint32_t declared = header[2] | header[3] << 8 | header[4] << 16 | std::uint32_t(header[5]) << 24;
    return size < static_cast<std::streamoff>(declared);
}
