// What the players do in one step of the match: which of each player's five
// keys are down, and Enter. It is everything the match's rules read from the
// players, so a match is the game's start plus its sequence of step inputs,
// whether they come from the keyboard, a replay or another machine. A new
// press (fire, Enter) is told from the step before, never from the keyboard's
// own history, so a replayed sequence reproduces it exactly. Escape and the
// function keys are local to one screen and not part of it.
//
// A plain value of 11 bits; GetBits and FromBits give its stored form.
#pragma once

#include <SDL.h>

// One player's part of a step, as his Player reads it.
struct PlayerInput {
    bool left;
    bool right;
    bool up;
    bool down;
    // Down in this step and up in the step before.
    bool fire;
};

class StepInput {
public:
    enum Key { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3, FIRE = 4 };
    static constexpr int PLAYERS = 2;
    static constexpr int KEYS_PER_PLAYER = 5;
    // Player 1's keys in bits 0 to 4, player 2's in 5 to 9, Enter in bit 10.
    static constexpr Uint16 ALL_BITS = 0x7FF;

    // Nothing down.
    StepInput();
    // Bits outside ALL_BITS are dropped.
    static StepInput FromBits(Uint16 bits);
    Uint16 GetBits() const;

    // player is 0 or 1.
    bool IsDown(int player, Key key) const;
    void SetDown(int player, Key key, bool down);
    bool IsEnterDown() const;
    void SetEnterDown(bool down);

    PlayerInput ForPlayer(int player, const StepInput& previous) const;

    // One side's part of a network match: its player's five keys (bits 0
    // to 4) and Enter (bit 5). Each machine plays one player with either
    // key set; Enter from either side counts.
    static constexpr Uint16 SIDE_BITS = 0x3F;
    // This input's keys of both key sets, and Enter, as one side's part.
    Uint16 GetOwnKeys() const;
    // The step input of a network step: player 1's keys from sides[0],
    // player 2's from sides[1], Enter from either.
    static StepInput FromSides(const Uint16 sides[2]);
    bool IsEnterPressed(const StepInput& previous) const;

    bool operator==(const StepInput& other) const { return bits == other.bits; }
    bool operator!=(const StepInput& other) const { return bits != other.bits; }

private:
    static Uint16 BitOf(int player, Key key);
    void SetBit(Uint16 bit, bool on);

    Uint16 bits;
};
