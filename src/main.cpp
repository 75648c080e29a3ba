/*
 * Runs the tests of TestSequence in order, then waits for enter before the font cache is released.
 */
#include "bench/random.h"
#include "bench/text_block.h"
#include "driver.h"

#include <iostream>

int main()
{
    SeedGeneratorAtStart();
    for (const TestRow& row : TestSequence()) {
        std::cout << row.heading << std::endl;
        RunTest(row.sdl, row.sfml);
    }
    std::cout << "Press enter to exit..." << std::endl;
    WaitForEnter(std::cin);
    ReleaseFontCache();
    return 0;
}
