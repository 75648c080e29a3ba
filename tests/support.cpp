#include "support.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <stdexcept>

namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

int ChannelDistance(const Rgb& a, const Rgb& b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Frame ReadFrame(SDL_Surface* surface)
{
    Frame frame;
    frame.width = surface->w;
    frame.height = surface->h;
    frame.pixels.reserve(static_cast<size_t>(surface->w) * surface->h);
    SDL_LockSurface(surface);
    const int bpp = surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            Uint32 value = 0;
            const Uint8* p = row + x * bpp;
            switch (bpp) {
            case 4: value = *reinterpret_cast<const Uint32*>(p); break;
            case 3: value = p[0] | (p[1] << 8) | (p[2] << 16); break;
            case 2: value = *reinterpret_cast<const Uint16*>(p); break;
            default: value = *p; break;
            }
            Uint8 r, g, b;
            SDL_GetRGB(value, surface->format, &r, &g, &b);
            frame.pixels.push_back({r, g, b});
        }
    }
    SDL_UnlockSurface(surface);
    return frame;
}

Frame ReadFrame(sf::RenderWindow& window)
{
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    const sf::Image image = texture.copyToImage();
    Frame frame;
    frame.width = static_cast<int>(image.getSize().x);
    frame.height = static_cast<int>(image.getSize().y);
    frame.pixels.reserve(static_cast<size_t>(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const sf::Color c = image.getPixel(x, y);
            frame.pixels.push_back({c.r, c.g, c.b});
        }
    return frame;
}

int CountViewableWindows()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("no X display");
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    int viewable = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                ++viewable;
        }
        XFree(children);
    }
    XCloseDisplay(display);
    return viewable;
}

std::string InputPath(const std::string& name)
{
    return std::string(INPUT_DIR) + "/" + name;
}

namespace {
const std::vector<std::string> kInputFiles = {
    "image1.bmp", "image2.bmp", "image3.bmp", "image4.bmp", "image5.bmp", "cheeseburger.ttf",
};
}

std::vector<std::string> InputFilesWithout(const std::string& name)
{
    std::vector<std::string> files;
    for (const std::string& file : kInputFiles)
        if (file != name)
            files.push_back(file);
    return files;
}

ScopedWorkDir::ScopedWorkDir(const std::vector<std::string>& inputFiles)
    : previous_(fs::current_path().string())
{
    std::string pattern = (fs::temp_directory_path() / "bench-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    path_ = pattern;
    for (const std::string& file : inputFiles)
        fs::copy_file(InputPath(file), fs::path(path_) / file);
    fs::current_path(path_);
}

ScopedWorkDir::~ScopedWorkDir()
{
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}
