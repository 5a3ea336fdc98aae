#include "ReplayInput.h"

#include <cstdio>
#include <string>

#include "Framework.h"

ReplayInput::ReplayInput(Replay* replay) : replay(replay), ended(false) {}

void ReplayInput::Start(MatchPlay&) {
    ended = false;
    framework->Output("Replaying " + replay->GetFileName() + ": " +
                      std::to_string(replay->GetStepCount()) + " steps!");
    // Player 2's keys are in the steps: the replay needs no computer.
    if (!replay->GetSecondPlayer().empty()) {
        framework->Output("Player 2 in this replay: " + replay->GetSecondPlayer() + "!");
    }
    if (replay->GetGameVersion() != framework->GetVersion()) {
        framework->Output("Warning: " + replay->GetFileName() + " was recorded by version " +
                          replay->GetGameVersion() + " of the game, this is version " +
                          framework->GetVersion() + ": the match may play out differently!");
    }
}

void ReplayInput::Frame(MatchPlay& play) {
    StepInput input;
    if (replay->NextStep(&input)) {
        play.PlayFinal(input);
    } else if (!ended) {
        // The hash lets a replay on another build or platform be checked
        // against this one without comparing pictures.
        char hash[17];
        std::snprintf(hash, sizeof(hash), "%016llx",
                      static_cast<unsigned long long>(play.GetMatch().GetStateHash()));
        framework->Output("Replay finished after " + std::to_string(play.GetStepsPlayed()) +
                          " steps, state hash " + hash + "!");
        ended = true;
    }
}
