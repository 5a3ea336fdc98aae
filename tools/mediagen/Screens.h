// Pictures of the finished screens for the documentation, composed from the
// files in data/ exactly as the game draws them: colour-keyed sprites, the
// score bar and blended text from the fonts at the sizes the lists name.
#pragma once

#include <string>

// Each writes a 24-bit BMP; false (with a message on stderr) when a file is
// missing or can't be written.
bool ComposeSplashScreen(const std::string& dataDir, const std::string& outBmp);
bool ComposeGameScreen(const std::string& dataDir, const std::string& outBmp);
// Every sprite and bullet frame enlarged three times on the arena floor.
bool ComposeSpriteSheet(const std::string& dataDir, const std::string& outBmp);
