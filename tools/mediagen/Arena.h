// The two full-screen pictures: the arena floor the game is played on and the
// title picture of the splash screen. Both are 800 x 600.
#pragma once

#include <string>

#include "Canvas.h"

const int SCREEN_W = 800;
const int SCREEN_H = 600;
// The score bar covers everything from here down.
const int SCORE_BAR_Y = 570;
const int DIVIDE_X = 400;

// fontPath: the TrueType font for the numerals on the floor.
Canvas ArenaBackground(const std::string& fontPath);
// fontPath: the TrueType font for the title, the controls and the prompt.
Canvas SplashPicture(const std::string& fontPath);
