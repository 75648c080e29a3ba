#pragma once

// What every side draws, in figures and words: the window, the sprite
// field's images and opacity, the turn of the rotating sprites, the text
// block, and the fixed scene the snapshots draw. No library here, so that a
// side built against another library (SDL2, in a process of its own) draws
// from the same figures.

#include <string>
#include <vector>

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;
constexpr int kColourDepth = 32;

// What a test returns when it could not be set up, counted as one frame.
constexpr int kFailedTest = 1;

// A time budget in whole milliseconds, as SDL's tick counter counts it.
unsigned long BudgetTicks(double seconds);

constexpr int kSpriteCount = 2000;
constexpr int kImageCount = 5;
extern const char* const kSpriteImageFiles[kImageCount];
// The alpha-blended sprites' opacity, on the scale 0 (clear) to 255 (opaque).
constexpr unsigned char kSpriteOpacity = 100;

// The time the dynamic text shows after so many whole milliseconds (SDL
// ticks): the ticks over 1000.0.
float ElapsedSecondsAfterTicks(unsigned long elapsedMilliseconds);

// How far the rotating sprites have turned, counter-clockwise, in degrees,
// after so many whole milliseconds (SDL ticks): 100 degrees a second.
float RotationAngleAfterTicks(unsigned long elapsedMilliseconds);

constexpr const char* kFontFile = "cheeseburger.ttf";
constexpr int kFontSize = 30;  // SDL_ttf point size, SFML character size in pixels
constexpr int kTextLineCount = 20;
constexpr int kTextLineSpacing = 30;
constexpr const char* kStaticLine = "AZERTYUIOPQSDFGHJKLMWXCVBNazertyuiopqsdfghjklmwxcvbn0123456789";
// Teal.
constexpr unsigned char kTextRed = 0, kTextGreen = 128, kTextBlue = 128;

// "Hi, I'm the line number <i> and the time elapsed is <t> sec", with t at
// two significant digits.
std::string ComposeDynamicLine(int i, float t);

// ---- the snapshots' fixed scene ----

// The rotating sprites are frozen at this angle, the dynamic text at this
// elapsed time.
constexpr float kSnapshotAngle = 30.0f;
constexpr float kSnapshotSeconds = 2.5f;

// The scene's grid: cells of 160 x 150 pixels, 5 across and 3 down, one
// sprite in each; the overlapping sprites lie below it.
constexpr int kSceneCellWidth = 160;
constexpr int kSceneCellHeight = 150;
constexpr int kSceneGridColumns = 5;
constexpr int kSceneGridRows = 3;

struct ScenePlacement {
    int image;  // 0 to 4
    int x, y;   // top-left corner, whole pixels
};

// A fixed field of sprites, the same on every run. The first
// kSceneGridColumns x kSceneGridRows are the grid's, row by row.
std::vector<ScenePlacement> MakeScene();
