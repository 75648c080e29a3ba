/*
 * Measures how far two pictures lie apart, words the result as one line, and lays frames out as
 * one sheet. Comparison and sheet both rely on packed pixels of three bytes, one per channel.
 */
#include "programs/snapshot.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

FrameDifference CompareFrames(const Picture& a, const Picture& b)
{
    // Pictures of unequal size, or empty ones, get the greatest difference, which also keeps a
    // zero pixel count out of the divisions below.
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return {1.0, 255.0};
    double differing = 0, total = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        const int dr = std::abs(a.rgb[i] - b.rgb[i]), dg = std::abs(a.rgb[i + 1] - b.rgb[i + 1]),
                  db = std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
        // One channel over the tolerance is enough: channels 30, 0 and 0 apart count the pixel and
        // add 10 to the total.
        differing += std::max({dr, dg, db}) > kDifferenceTolerance;
        total += (dr + dg + db) / 3.0;
    }
    const double pixels = static_cast<double>(a.width) * a.height;
    return {differing / pixels, total / pixels};
}

std::string DifferenceLine(const char* name, const FrameDifference& difference)
{
    char line[128];
    std::snprintf(line, sizeof line, "%s: differing=%.3f%% mean=%.3f", name, difference.differingShare * 100,
                  difference.meanDifference);
    return line;
}

Picture ContactSheet(const std::vector<const Frames*>& columns)
{
    Picture sheet(static_cast<int>(columns.size()) * kWindowWidth, kWorkloadCount * kWindowHeight);
    for (size_t column = 0; column < columns.size(); ++column)
        for (int w = 0; w < kWorkloadCount; ++w) {
            const Picture& frame = (*columns[column])[w];
            const int left = static_cast<int>(column) * kWindowWidth, top = w * kWindowHeight;
            // Clipped to its cell, so that a larger frame cannot run into the next column or past
            // the sheet.
            const int width = std::min(frame.width, kWindowWidth), height = std::min(frame.height, kWindowHeight);
            for (int y = 0; y < height; ++y)
                std::memcpy(sheet.At(left, top + y), frame.At(0, y), static_cast<size_t>(width) * 3);
        }
    return sheet;
}
