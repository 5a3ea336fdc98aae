// For test programs that play the game's screen without a window (a side of
// a network match, say): SDL's dummy drivers, the data folder as the working
// folder, the engine's log silenced (the program's own lines alone on its
// output), and the game's 800 x 600 framework (the global framework), made
// by StartQuietFramework and freed by StopQuietFramework.
#pragma once

namespace test {

// False, with the reason on stderr, when dataDir cannot be entered.
bool StartQuietFramework(const char* dataDir, const char* version);
void StopQuietFramework();

}  // namespace test
