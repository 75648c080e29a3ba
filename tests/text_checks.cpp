/*
 * Checks a frame in two passes, first the tops of the text lines, then the colours of the inked
 * pixels.
 */
#include "text_checks.h"

#include "sides/sdl/text_block.h"
#include "sides/sfml/text_block.h"

#include <gtest/gtest.h>

void ExpectTwentyTealLines(const Frame& frame)
{
    const std::vector<int> bandTops = TextLineTops(frame);
    // Stops here on a wrong count, since the code below indexes every line.
    ASSERT_EQ(bandTops.size(), static_cast<size_t>(kTextLineCount));
    const int offset = bandTops[0];
    EXPECT_LT(offset, 12);
    for (int i = 0; i < kTextLineCount; ++i)
        EXPECT_NEAR(bandTops[i], kTextLineSpacing * i + offset, 1) << "line " << i;

    int notTeal = 0, solid = 0;
    for (const Rgb& c : frame.pixels) {
        if (c == kBlack)
            continue;
        // Blending teal into black keeps green and blue equal, so a dim edge like {0, 60, 61}
        // passes.
        notTeal += c.r > 2 || std::abs(c.g - c.b) > 2;
        solid += ChannelDistance(c, {0, 128, 128}) <= 3;
    }
    EXPECT_EQ(notTeal, 0);
    EXPECT_GT(solid, 1000);
}
