// The screen on which the match is played: two players, rounds, scores, the
// function keys. Owns its players between Init and Quit; they borrow their
// media from this screen's resource manager, released after them in Quit.
#pragma once

#include "Player.h"
#include "State.h"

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

private:
    // The game's tests read the players and the round flag through it.
    friend class GameProbe;

    Player* players[2];
    bool roundOver;
};
