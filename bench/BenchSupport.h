// Shared set-up for the benchmarks: one framework with the game's window
// (800 x 600, 32 bits, windowed, audio off) on SDL's dummy drivers.
//
// The framework is made on first use and owned here; BenchMain destroys it
// after the last benchmark. Its start-up and shut-down log is discarded so that
// it does not mix with the benchmark report.
#pragma once

#include <SDL.h>

#include "Framework.h"

namespace bench {

const int SCREEN_W = 800;
const int SCREEN_H = 600;

Framework* GameFramework();
void ShutDownFramework();

// A software surface in the screen's own format; the caller frees it.
SDL_Surface* MakeScreenFormatSurface(int w, int h);

}  // namespace bench
