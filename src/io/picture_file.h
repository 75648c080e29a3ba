#pragma once

// Pictures as image files: BMP between a runner and the program that started
// it (plain, quick to write and read), PNG for the snapshot tool's sheet.

#include "sides/shared/picture.h"

#include <string>

// Writes the picture as a PNG file where the path ends in ".png", as a
// 24-bit BMP otherwise. False when it cannot.
bool SavePicture(const Picture& picture, const std::string& path);

// Reads a BMP file as a picture. False when it cannot be read.
bool LoadPicture(const std::string& path, Picture& picture);
