// Reads what the game keeps to itself, for the game's tests: its players and
// the round flag and the last step's input. Game names it as a friend.
#pragma once

#include "Game.h"

class GameProbe {
public:
    static Player* GetPlayer(Game& game, int index) { return game.players[index]; }
    static bool IsRoundOver(const Game& game) { return game.roundOver; }
    static void EndRound(Game& game) { game.roundOver = true; }
    // The input of the step played last.
    static StepInput GetLastInput(const Game& game) { return game.lastInput; }
};
