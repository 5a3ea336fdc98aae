// The match's rules: two players with their bullets and scores, and whether
// the round is over. A match is its start and one step input per step; Step
// plays one. It knows no screen, keyboard, file or network: the game screen
// draws it and input sources feed it, so it can also be played headless,
// thousands of steps a second.
//
// The players' looks (pictures and sounds) are borrowed: they must outlive
// the match. The players themselves are the match's own.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>

#include "Player.h"
#include "StepInput.h"

class Match {
public:
    // What the players look and sound like: four pictures each (0, 1, 2
    // hits, dead), the bullet strip and two sounds. Sounds may be null.
    struct Looks {
        SDL_Surface* hurtImages[2][4];
        SDL_Surface* bullet;
        Mix_Chunk* shooting;
        Mix_Chunk* explosion;
    };
    // Everything the steps change, to go back to.
    struct Snapshot {
        bool roundOver;
        Player::Snapshot players[2];
    };

    // Player 1 at the top left, player 2 at the top right of a field
    // fieldWidth pixels wide, facing each other.
    Match(const Looks& looks, int fieldWidth);
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    // One step: the players move and fire, or Enter starts the next round;
    // then the bullets fly and hit. It depends only on the match, this
    // step's input and the one before it (which tells new presses); the
    // step clock gives its time.
    void Step(const StepInput& input, const StepInput& previous);
    // No bullets, no hits; scores and places stay.
    void RestartRound();

    bool IsRoundOver() const;
    // The player (0 or 1) who won the round that is over.
    int GetWinner() const;
    // index is 0 or 1.
    Player& GetPlayer(int index);
    const Player& GetPlayer(int index) const;

    // The hash of everything the steps change: the round flag and the
    // players with their bullets.
    Uint64 GetStateHash() const;
    void Save(Snapshot* snapshot) const;
    void Restore(const Snapshot& snapshot);

private:
    std::unique_ptr<Player> players[2];
    bool roundOver;
};
