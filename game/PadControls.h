// How gamepads play the match: the first pad drives player 1 and the second
// player 2, or a single pad player 2, so that the keyboard keeps player 1.
// The hat (d-pad) or the left stick beyond a dead zone moves, any of the four
// face buttons is the fire key and Start is Enter. A pad's part is joined to
// the keyboard's in the step input, so a key and a button held together are
// one press, and recordings and replays hold pad play as they hold keys.
//
// The button numbers are those of the usual Linux pad layout (face buttons
// 0 to 3, Start 7); SDL 1.2 offers no mapping of its own.
#pragma once

#include "Joysticks.h"
#include "StepInput.h"

class PadControls {
public:
    // A stick this far from its centre (of 32767) moves.
    static constexpr int DEAD_ZONE = 8000;
    static constexpr int FACE_BUTTONS = 4;
    static constexpr int START_BUTTON = 7;

    // The player (0 or 1) pad drives when padCount pads are known, or -1.
    static int PlayerOfPad(int pad, int padCount);
    // Adds to input what the pads hold now: each pad's direction and fire to
    // its player's keys, any pad's Start to Enter.
    static void AddTo(const Joysticks& joysticks, StepInput* input);
};
