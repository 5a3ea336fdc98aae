// The screen on which the match is played: two players, rounds, scores, the
// function keys. Owns its players between Init and Quit; they borrow their
// media from this screen's resource manager, released after them in Quit.
//
// The match advances in steps: each frame's Input takes the step's input
// (from the keyboard and the pads, or from a replay), and its Update plays the step with
// Step. Escape and the function keys are handled in Input and are not part
// of a step.
//
// In a network match (SetNetwork) the steps come from the NetSession: each
// frame hands it this side's keys, and it plays, saves, restores and
// replays steps through the NetGame calls (GameNetwork.cpp).
#pragma once

#include <SDL.h>

#include <string>

#include "NetGame.h"
#include "Player.h"
#include "State.h"
#include "StepInput.h"

class NetSession;
class Replay;
class ReplayRecorder;

class Game : public State, public NetGame {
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
    // Plays a network match through session instead of the local keyboard:
    // hosts it on port when joinHost is empty, else joins joinHost at port.
    // The session is borrowed, as the replay. Set before Init.
    void SetNetwork(NetSession* session, const std::string& joinHost, Uint16 port);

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

    // NetGame: the state of the match at the start of a step, kept for the
    // last SAVED_STEPS steps.
    void SaveStep(Uint32 step) override;
    void LoadStep(Uint32 step) override;
    void PlayStep(Uint32 step, const Uint16 inputs[2], bool replayed) override;
    Uint64 GetSavedHash(Uint32 step) const override;

    // More than the session's furthest rewind (its prediction and one more).
    static const int SAVED_STEPS = 16;

private:
    struct SavedStep {
        Uint32 step;
        bool roundOver;
        Player::Snapshot players[2];
        StepInput lastInput;
        Uint64 hash;
    };
    void Capture(Uint32 step, SavedStep* saved) const;
    void InputNetwork();
    void UpdateNetwork();
    // Records the steps that became final and logs the rounds they ended.
    void FinishSteps();
    // Writes the inputs of both sides to a replay file when the machines'
    // matches differ.
    void WriteDivergedInputs();
    void DrawNetworkMessage();
    // Logs the match's start and end once each, as the session reaches them.
    void LogNetworkPhase();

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

    NetSession* net;
    std::string joinHost;
    Uint16 port;
    Uint16 ownKeys;
    SavedStep saved[SAVED_STEPS];
    // Steps whose inputs are final and have been recorded.
    Uint32 finishedSteps;
    bool finishedRoundOver;
    bool netEndHandled;
    bool netStartLogged;
    bool netEndLogged;
};
