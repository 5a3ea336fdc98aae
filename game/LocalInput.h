// The players at this machine: both key sets and the pads, read once a
// frame, each frame one step.
#pragma once

#include "InputSource.h"
#include "StepInput.h"

class LocalInput : public InputSource {
public:
    void Frame(MatchPlay& play) override;

    // The players' keys on the keyboard now, as a step input.
    static StepInput ReadKeyboard();
    // The keyboard and the pads together (PadControls), as a step input.
    static StepInput ReadPlayers();
};
