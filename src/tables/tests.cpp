/*
 * Ties the five tests to the functions that draw them and runs single trials. RunTest takes a row
 * and a side, and either calls the row's function for that library or hands the test's name to a
 * runner process.
 */
#include "tables/tests.h"

#include "sides/allegro/alpha_sprites.h"
#include "sides/allegro/dynamic_text.h"
#include "sides/allegro/rotating_sprites.h"
#include "sides/allegro/sprites.h"
#include "sides/allegro/static_text.h"
#include "sides/sdl/alpha_sprites.h"
#include "sides/sdl/dynamic_text.h"
#include "sides/sdl/rotating_sprites.h"
#include "sides/sdl/sprites.h"
#include "sides/sdl/static_text.h"
#include "sides/sfml/alpha_sprites.h"
#include "sides/sfml/dynamic_text.h"
#include "sides/sfml/rotating_sprites.h"
#include "sides/sfml/sprites.h"
#include "sides/sfml/static_text.h"
#include "sides/shared/workloads.h"
#include "tables/side_runner.h"

// A row's position counts: row 3 takes kWorkloadNames[3] and TrialInSdl2Runner<3>, and its
// functions stand in the order of the Side enumeration. The vector is built at the first call and
// kept, so references to its rows stay valid.
const std::vector<TestRow>& TestSequence()
{
    // The SDL2 side runs each trial in its runner, a process of its own.
    static const std::vector<TestRow> sequence = {
        {kWorkloadNames[0], "1/ Test : sprites", {SpritesSDL, SpritesSFML, TrialInSdl2Runner<0>, SpritesAllegro}, true},
        {kWorkloadNames[1], "2/ Test : alpha-blended sprites", {AlphaSpritesSDL, AlphaSpritesSFML, TrialInSdl2Runner<1>, AlphaSpritesAllegro}, true},
        {kWorkloadNames[2], "3/ Test : rotating sprites", {RotatingSpritesSDL, RotatingSpritesSFML, TrialInSdl2Runner<2>, RotatingSpritesAllegro}, true},
        {kWorkloadNames[3], "4/ Test : static text", {StaticTextSDL, StaticTextSFML, TrialInSdl2Runner<3>, StaticTextAllegro}, false},
        {kWorkloadNames[4], "5/ Test : dynamic text", {DynamicTextSDL, DynamicTextSFML, TrialInSdl2Runner<4>, DynamicTextAllegro}, false},
    };
    return sequence;
}

const TestRow& TestAt(int index)
{
    return TestSequence()[static_cast<size_t>(index)];
}

// Takes the values 0 to 3 only; a build's value lies past the array's end.
TestFunction FunctionOf(const TestRow& row, Side library)
{
    return row.functions[static_cast<size_t>(library)];
}

int RunTest(const TestRow& row, Side side, const Trial& trial)
{
    if (SideAt(side).folder.empty())
        return FunctionOf(row, side)(trial);
    // The name is passed on, as a function pointer means nothing in another process.
    return RunTrialInRunner(side, row.name, trial);
}

void ReleaseSideCaches()
{
    ReleaseFontCache();
}
