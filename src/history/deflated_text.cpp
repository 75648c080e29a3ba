/*
 * Packs text into a zlib stream and unpacks it again; Inflated takes whole what Deflated returned.
 */
#include "history/deflated_text.h"

#include <zlib.h>

#include <new>

std::vector<unsigned char> Deflated(const std::string& text)
{
    // The worst-case length; compress2 overwrites size with the length used, to which the buffer
    // is then cut.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<unsigned char> bytes(size);
    // Only a buffer too small or memory exhausted can fail; compressBound
    // rules out the first.
    if (compress2(bytes.data(), &size, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::bad_alloc();
    bytes.resize(size);
    return bytes;
}

std::optional<std::string> Inflated(const void* bytes, size_t size)
{
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
    stream.avail_in = static_cast<uInt>(size);
    std::string text;
    char chunk[16384];
    int status = Z_OK;
    // Each turn yields up to 16384 bytes. Input that stops short makes inflate return Z_BUF_ERROR,
    // which ends the loop.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        text.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    // Bytes left over after the stream's end are refused too.
    if (status != Z_STREAM_END || stream.avail_in != 0)
        return std::nullopt;
    return text;
}
