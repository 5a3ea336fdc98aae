// Joystick events as a pad would send them, for putting on SDL's queue: the
// dummy drivers find no pad, so the tests' pads are known from these alone.
#pragma once

#include <SDL.h>

namespace test {

// A button pressed (down) or let go.
SDL_Event PadButton(int pad, int button, bool down);
// An axis at value (-32768 to 32767).
SDL_Event PadAxis(int pad, int axis, int value);
// Hat 0 at value (SDL_HAT_CENTERED or a combination of SDL_HAT_UP and such).
SDL_Event PadHat(int pad, int value);

}  // namespace test
