// Reads what the game keeps to itself, for the game's tests: its players and
// the round flag. Game names it as a friend.
#pragma once

#include "Game.h"

class GameProbe {
public:
    static Player* GetPlayer(Game& game, int index) { return game.players[index]; }
    static bool IsRoundOver(const Game& game) { return game.roundOver; }
};
