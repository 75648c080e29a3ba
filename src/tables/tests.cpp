#include "tables/tests.h"

#include "bench/alpha_sprites.h"
#include "bench/dynamic_text.h"
#include "bench/rotating_sprites.h"
#include "bench/sprites.h"
#include "bench/static_text.h"
#include "bench/workloads.h"

const std::vector<TestRow>& TestSequence()
{
    static const std::vector<TestRow> sequence = {
        {kWorkloadNames[0], "1/ Test : sprites", {SpritesSDL, SpritesSFML}, true},
        {kWorkloadNames[1], "2/ Test : alpha-blended sprites", {AlphaSpritesSDL, AlphaSpritesSFML}, true},
        {kWorkloadNames[2], "3/ Test : rotating sprites", {RotatingSpritesSDL, RotatingSpritesSFML}, true},
        {kWorkloadNames[3], "4/ Test : static text", {StaticTextSDL, StaticTextSFML}, false},
        {kWorkloadNames[4], "5/ Test : dynamic text", {DynamicTextSDL, DynamicTextSFML}, false},
    };
    return sequence;
}

const TestRow& TestAt(int index)
{
    return TestSequence()[static_cast<size_t>(index)];
}

TestFunction FunctionOf(const TestRow& row, Side side)
{
    return row.functions[static_cast<size_t>(side)];
}
