// The screen on which the match is played: two players, rounds, scores, the
// function keys. Owns its players between Init and Quit; they borrow their
// media from this screen's resource manager, released after them in Quit.
//
// The match advances in steps: each frame's Input takes the step's input
// (from the keyboard and the pads, or from a replay), and its Update plays the step with
// Step. Escape and the function keys are handled in Input and are not part
// of a step.
#pragma once

#include <SDL.h>

#include "Player.h"
#include "State.h"
#include "StepInput.h"

class Replay;
class ReplayRecorder;

class Game : public State {
public:
    Game();
    // Frees the players when a fatal error ends the program mid-round and
    // Quit never runs.
    ~Game() override;

    void Init() override;
    void Quit() override;
    void Input() override;
    void Update() override;
    void Draw() override;

    void RestartRound();

    // Plays the replay's steps instead of reading the players' keys; once
    // they are over the match stays as it is until Escape. Borrowed: it must
    // outlive the game's Run. Set before Init.
    void SetReplay(Replay* replay);
    // Writes the input of every step played to the recorder. Borrowed, as
    // the replay.
    void SetRecorder(ReplayRecorder* recorder);

    // One step of the match's rules: the players move and fire, or Enter
    // starts the next round; then the bullets fly and hit. What it does
    // depends only on the game's state, this step's input and the one before
    // it (which tells new presses); the step clock gives its time.
    void Step(const StepInput& input, const StepInput& previous);
    // The hash of everything the steps change: the round flag and the
    // players with their bullets. (The input of the step before, which the
    // next step also reads, belongs to whoever hands out the steps.) Between
    // Init and Quit only.
    Uint64 GetStateHash() const;

    // The players' keys on the keyboard now, as a step input.
    static StepInput ReadKeyboard();
    // The keyboard and the pads together (PadControls), as a step input.
    static StepInput ReadPlayers();

private:
    // The game's tests read the players and the round flag through it.
    friend class GameProbe;

    Player* players[2];
    bool roundOver;

    Replay* replay;
    ReplayRecorder* recorder;
    // The input Input took for this frame's step, and whether there is one.
    StepInput stepInput;
    bool stepDue;
    StepInput lastInput;
    Uint64 stepsPlayed;
    bool replayEnded;
};
