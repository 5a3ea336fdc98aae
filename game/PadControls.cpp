/*
 * Joins what the pads hold to one step's input. AddTo goes through the known pads, asks
 * PlayerOfPad whose keys each one drives and sets those keys on top of what the input already
 * holds; nothing is kept between calls.
 */
#include "PadControls.h"

int PadControls::PlayerOfPad(int pad, int padCount) {
    if (padCount == 1) {
        // With one pad, pad 0 gives 1 and any other number -1.
        return pad == 0 ? 1 : -1;
    }
    return pad >= 0 && pad < StepInput::PLAYERS ? pad : -1;
}

void PadControls::AddTo(const Joysticks& joysticks, StepInput* input) {
    const int count = joysticks.GetCount();
    for (int pad = 0; pad < count; ++pad) {
        // Read before the player is chosen, so a pad that PlayerOfPad answers with -1 still works
        // as Enter.
        if (joysticks.IsButtonDown(pad, START_BUTTON, false)) {
            input->SetEnterDown(true);
        }
        const int player = PlayerOfPad(pad, count);
        if (player < 0) {
            continue;
        }
        const Joysticks::Direction direction = joysticks.GetDirection(pad, DEAD_ZONE);
        bool fire = false;
        for (int button = 0; button < FACE_BUTTONS; ++button) {
            fire = fire || joysticks.IsButtonDown(pad, button, false);
        }
        // Added, never taken away: a key held stays down.
        const struct {
            StepInput::Key key;
            bool down;
        } parts[] = {{StepInput::LEFT, direction.left},
                     {StepInput::RIGHT, direction.right},
                     {StepInput::UP, direction.up},
                     {StepInput::DOWN, direction.down},
                     {StepInput::FIRE, fire}};
        for (const auto& part : parts) {
            if (part.down) {
                input->SetDown(player, part.key, true);
            }
        }
    }
}
