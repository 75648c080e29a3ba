#pragma once

// True for a file that starts as a BMP but is shorter than its header says.
// Some loaders (SFML 2.5's, raylib's stb_image, Allegro's) take such a file
// and make up the missing rows; SDL's refuses it, and so must every side.
bool IsCutShortBmp(const char* fileName);
