/*
 * Converts between a Picture's packed RGB bytes and image files through Boost.GIL. Both directions
 * lay a view over the picture's own buffer, with rows of width * 3 bytes and no padding, and turn
 * the library's exceptions into false.
 */
#include "io/picture_file.h"

#include <boost/gil.hpp>
#include <boost/gil/extension/io/bmp.hpp>
#include <boost/gil/extension/io/png.hpp>

#include <cstring>
#include <exception>

namespace {

// The length is checked first, as the subtraction would wrap for a shorter text. Case counts:
// "a.PNG" does not end in ".png".
bool EndsWith(const std::string& text, const char* ending)
{
    const size_t length = std::strlen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

}  // namespace

bool SavePicture(const Picture& picture, const std::string& path)
{
    using namespace boost::gil;
    // The view copies nothing, so rgb must hold width * height * 3 bytes; a row 4 pixels wide
    // takes 12.
    const auto view = interleaved_view(static_cast<std::size_t>(picture.width),
                                       static_cast<std::size_t>(picture.height),
                                       reinterpret_cast<const rgb8_pixel_t*>(picture.rgb.data()),
                                       static_cast<std::ptrdiff_t>(picture.width) * 3);
    // The readers and writers report every failure by throwing.
    try {
        if (EndsWith(path, ".png"))
            write_view(path, view, png_tag());
        else
            write_view(path, view, bmp_tag());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool LoadPicture(const std::string& path, Picture& picture)
{
    using namespace boost::gil;
    try {
        rgb8_image_t image;
        read_and_convert_image(path, image, bmp_tag());
        Picture read(static_cast<int>(image.width()), static_cast<int>(image.height()));
        copy_pixels(const_view(image), interleaved_view(image.width(), image.height(),
                                                        reinterpret_cast<rgb8_pixel_t*>(read.rgb.data()),
                                                        static_cast<std::ptrdiff_t>(read.width) * 3));
        // Assigned only once all is read, so a failed read leaves the caller's picture as it was.
        picture = std::move(read);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
