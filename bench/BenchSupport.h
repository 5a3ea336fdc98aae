// Shared set-up for the benchmarks: one framework with the game's window
// (800 x 600, 32 bits, windowed, audio off) on SDL's dummy drivers, a clock
// the benchmark moves by hand, and the game's media folder.
//
// The framework is made on first use and owned here; BenchMain destroys it
// after the last benchmark. Its start-up and shut-down log is discarded so that
// it does not mix with the benchmark report.
#pragma once

#include <SDL.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "Framework.h"

namespace bench {

const int SCREEN_W = 800;
const int SCREEN_H = 600;

Framework* GameFramework();
void ShutDownFramework();

// A software surface in the screen's own format; the caller frees it.
SDL_Surface* MakeScreenFormatSurface(int w, int h);

// Sends the framework's log nowhere while it lives.
class MutedLog {
public:
    MutedLog();
    ~MutedLog();
    MutedLog(const MutedLog&) = delete;
    MutedLog& operator=(const MutedLog&) = delete;

private:
    std::ostringstream sink;
    std::streambuf* previous;
};

// Replaces the framework's tick source while it lives, so that the raw SDL
// counterparts' shots and animations follow the script rather than the wall
// clock. (The game's own rules read the step clock.)
class ManualClock {
public:
    explicit ManualClock(Uint32 start = 10000);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Advance(Uint32 ms);
    Uint32 Now() const;
};

// Makes the game's data/ folder the working directory while it lives, as the
// game runs; the resource lists name their files relative to it.
class InDataDirectory {
public:
    InDataDirectory();
    ~InDataDirectory();
    InDataDirectory(const InDataDirectory&) = delete;
    InDataDirectory& operator=(const InDataDirectory&) = delete;

    bool Entered() const { return entered; }

private:
    std::string previous;
    bool entered;
};

// Presses or releases a key in SDL's live key state array, which the
// framework reads.
void SetKey(SDLKey key, bool down);

}  // namespace bench
