// The game screen's part in a network match: the NetGame calls, the frame's
// hand-over to the session, and what the screen says while it waits or
// after the match has ended.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Framework.h"
#include "Game.h"
#include "NetSession.h"
#include "ReplayRecorder.h"
#include "WrapText.h"

namespace {

// The box for the message, in pixels: left edge, top of the first line, the width WrapText breaks
// at, and the distance from line to line. Three lines are drawn at y 220, 250 and 280.
const int MESSAGE_X = 60;
const int MESSAGE_Y = 220;
const int MESSAGE_WIDTH = 680;
const int LINE_HEIGHT = 30;

std::string Count(Uint64 steps) {
    return std::to_string(static_cast<unsigned long long>(steps));
}

}  // namespace

// The session is kept as a bare pointer and not copied, so it must stay alive for as long as
// InputNetwork, UpdateNetwork and DrawNetworkMessage are called.
void Game::SetNetwork(NetSession* session, const std::string& joinHost, Uint16 port) {
    net = session;
    this->joinHost = joinHost;
    this->port = port;
}

// lastInput belongs to the state as much as the players do: Step takes it as its second argument,
// so the same inputs give the same result from a restored state only if it is restored too.
void Game::Capture(Uint32 step, SavedStep* saved) const {
    saved->step = step;
    saved->roundOver = roundOver;
    players[0]->Save(&saved->players[0]);
    players[1]->Save(&saved->players[1]);
    saved->lastInput = lastInput;
    saved->hash = GetStateHash();
}

// The array is a ring: a step goes to the slot of its remainder and overwrites the one SAVED_STEPS
// before it. With 8 slots, step 11 would go to slot 3 and replace step 3.
void Game::SaveStep(Uint32 step) {
    Capture(step, &saved[step % SAVED_STEPS]);
}

void Game::LoadStep(Uint32 step) {
    const SavedStep& from = saved[step % SAVED_STEPS];
    // The slot may hold a later step with the same remainder by now. Only the stored number tells
    // them apart, and restoring the wrong one would put the match at another step than the session
    // counts.
    if (from.step != step) {
        framework->Error("The network match asked for step " + Count(step) +
                         ", which is no longer kept!");
    }
    roundOver = from.roundOver;
    players[0]->Restore(from.players[0]);
    players[1]->Restore(from.players[1]);
    lastInput = from.lastInput;
}

void Game::PlayStep(Uint32 step, const Uint16 inputs[2], bool replayed) {
    // The clock is set from the step's number and not from real time, so that a step played again
    // after going back sees the same time as before. It must be set before Step runs.
    framework->GetStepClock().SetStep(step);
    // A step played again was heard the first time.
    framework->SetSoundsHeld(replayed);
    const StepInput input = StepInput::FromSides(inputs);
    Step(input, lastInput);
    lastInput = input;
    framework->SetSoundsHeld(false);
}

// Gives 0 when the slot has been taken over by another step, so a caller must read 0 as "not kept"
// and not as a hash to compare.
Uint64 Game::GetSavedHash(Uint32 step) const {
    const SavedStep& from = saved[step % SAVED_STEPS];
    return from.step == step ? from.hash : 0;
}

// Only stores the keys; UpdateNetwork hands them to the session. It has to run first in a frame,
// or the session gets the keys of the frame before.
void Game::InputNetwork() {
    ownKeys = ReadPlayers().GetOwnKeys();
    // Once the match has ended Enter leaves too.
    if (net->GetPhase() == NetSession::ENDED && framework->KeyIsPressed(SDLK_RETURN, true)) {
        SetDone(true);
    }
}

void Game::UpdateNetwork() {
    net->RunFrame(ownKeys, framework->GetTicks(), this);
    // Taken from the session and not counted in PlayStep, where steps played again would count
    // twice: going back three steps and playing four moves the match on by one.
    stepsPlayed = net->GetSync().GetNextStep();
    FinishSteps();
    // The check comes after FinishSteps, so steps that became final in the last frame are still
    // recorded and logged. The flag keeps the file from being written again in every later frame.
    if (net->GetPhase() == NetSession::ENDED && !netEndHandled) {
        netEndHandled = true;
        if (net->GetEnding() == NetSession::DIVERGED) {
            WriteDivergedInputs();
        }
    }
}

void Game::FinishSteps() {
    const StepSync& sync = net->GetSync();
    // A count, so the final steps are those below it. With finishedSteps 10 and final 13 the loop
    // handles 10, 11 and 12; a second call with the same count does nothing.
    const Uint32 final = sync.GetFinalSteps();
    std::string error;
    for (; finishedSteps < final; ++finishedSteps) {
        Uint16 inputs[2];
        sync.GetInputs(finishedSteps, inputs);
        // The first failed write gives one warning and ends the recording, while the match goes
        // on. A null recorder means that nothing is recorded.
        if (recorder != nullptr && !recorder->Write(StepInput::FromSides(inputs), &error)) {
            framework->Output("Warning: " + error);
            recorder = nullptr;
        }
        // The state after this step is final: at its start of the next step,
        // kept or the one on screen.
        const Uint32 after = finishedSteps + 1;
        SavedStep state;
        // No step has been played from this state yet, so the game itself still holds it. With the
        // next step 13, the state after step 12 is captured live and the one after step 10 comes
        // from slot 11 % SAVED_STEPS.
        if (after == sync.GetNextStep()) {
            Capture(after, &state);
        } else {
            state = saved[after % SAVED_STEPS];
        }
        // Logs only the change from running to over: a round that stays over for 200 steps gives
        // one line. The flag follows the state below, so the next round's end is logged again.
        if (state.roundOver && !finishedRoundOver) {
            char line[160];
            std::snprintf(line, sizeof(line),
                          "Round over after %u steps: player %d has won, scores %d:%d, state "
                          "hash %016llx!",
                          static_cast<unsigned>(after), state.players[0].dead ? 2 : 1,
                          state.players[0].score, state.players[1].score,
                          static_cast<unsigned long long>(state.hash));
            framework->Output(line);
        }
        finishedRoundOver = state.roundOver;
    }
}

void Game::WriteDivergedInputs() {
    char fileName[64];
    std::snprintf(fileName, sizeof(fileName), "diverged-player%d.qrp", net->GetLocalSide() + 1);
    ReplayRecorder file;
    std::string error;
    bool written = file.Open(fileName, framework->GetVersion(), &error);
    const StepSync& sync = net->GetSync();
    // A step can be written only when both inputs are known, so the shorter side decides: with 120
    // local and 117 remote inputs, 117 steps are written.
    const Uint32 known = std::min(sync.GetLocalCount(), sync.GetRemoteCount());
    // written also carries the result of Open, so a file that could not be opened skips the loop,
    // and a failed write stops it with its own error text kept for the warning.
    for (Uint32 step = 0; written && step < known; ++step) {
        Uint16 inputs[2];
        sync.GetInputs(step, inputs);
        written = file.Write(StepInput::FromSides(inputs), &error);
    }
    if (!written) {
        framework->Output("Warning: " + error);
        return;
    }
    framework->Output("Wrote both sides' inputs of steps 0 to " + Count(known) + " to " +
                      std::string(fileName) + ": --replay shows the match as this side played it!");
}

void Game::DrawNetworkMessage() {
    std::string text;
    switch (net->GetPhase()) {
        case NetSession::WAITING:
            text = net->GetMessage() + "\nPress Escape to leave.";
            break;
        case NetSession::ENDED:
            text = net->GetMessage() + "\nPress Enter or Escape to leave.";
            break;
        case NetSession::PLAYING:
            // Leaves before anything is drawn, so the match stays uncovered while it is played.
            return;
    }
    TTF_Font* font = FONT("font");
    const std::vector<std::string> lines =
        WrapText(text, MESSAGE_WIDTH, [font](const std::string& piece) {
            // Preset so that the width is defined even if SDL_ttf cannot measure the piece. The
            // font is the one drawn with below; another would break the lines at the wrong places.
            int w = 0;
            int h = 0;
            TTF_SizeText(font, piece.c_str(), &w, &h);
            return w;
        });
    int y = MESSAGE_Y;
    for (const std::string& line : lines) {
        framework->DrawShadowedText(line, MESSAGE_X, y, font, Color::yellow, true);
        y += LINE_HEIGHT;
    }
}
