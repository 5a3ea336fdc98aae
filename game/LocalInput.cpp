/*
 * Gathers both key sets, Enter and the pads into one StepInput a frame and plays it through
 * PlayFinal, since a local step is final at once.
 */
#include "LocalInput.h"

#include "Framework.h"
#include "PadControls.h"

namespace {

// Each player's keys in the order of StepInput::Key: left, right, up, down, fire.
const SDLKey PLAYER_KEYS[StepInput::PLAYERS][StepInput::KEYS_PER_PLAYER] = {
    {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_RCTRL},
    {SDLK_a, SDLK_d, SDLK_w, SDLK_s, SDLK_LCTRL},
};

}  // namespace

void LocalInput::Frame(MatchPlay& play) {
    play.PlayFinal(ReadPlayers());
}

StepInput LocalInput::ReadKeyboard() {
    StepInput input;
    for (int player = 0; player < StepInput::PLAYERS; ++player) {
        for (int key = 0; key < StepInput::KEYS_PER_PLAYER; ++key) {
            // Stores which keys are down, not which were just pressed; the match finds new presses
            // by comparing with the previous step's input.
            input.SetDown(player, static_cast<StepInput::Key>(key),
                          framework->KeyIsPressed(PLAYER_KEYS[player][key], false));
        }
    }
    input.SetEnterDown(framework->KeyIsPressed(SDLK_RETURN, false));
    return input;
}

StepInput LocalInput::ReadPlayers() {
    StepInput input = ReadKeyboard();
    // The pads are added to the input the keyboard has already filled, so this order matters.
    PadControls::AddTo(framework->GetJoysticks(), &input);
    return input;
}
