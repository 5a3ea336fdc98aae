/*
 * Packs the keys of one step into a single word and reads them back with shifts and masks. The
 * same word is converted to and from the two sides' parts of a network step, and new presses are
 * found by comparing it with the previous step's.
 */
#include "StepInput.h"

namespace {
const Uint16 ENTER_BIT = 1u << (StepInput::PLAYERS * StepInput::KEYS_PER_PLAYER);
}  // namespace

StepInput::StepInput() : bits(0) {}

StepInput StepInput::FromBits(Uint16 bits) {
    StepInput input;
    input.bits = bits & ALL_BITS;
    return input;
}

Uint16 StepInput::GetBits() const {
    return bits;
}

// Player 1's FIRE here means index 1: 1 * 5 + 4 is bit 9, or 0x200.
Uint16 StepInput::BitOf(int player, Key key) {
    return static_cast<Uint16>(1u << (player * KEYS_PER_PLAYER + key));
}

void StepInput::SetBit(Uint16 bit, bool on) {
    bits = static_cast<Uint16>(on ? bits | bit : bits & ~bit);
}

bool StepInput::IsDown(int player, Key key) const {
    return (bits & BitOf(player, key)) != 0;
}

void StepInput::SetDown(int player, Key key, bool down) {
    SetBit(BitOf(player, key), down);
}

bool StepInput::IsEnterDown() const {
    return (bits & ENTER_BIT) != 0;
}

void StepInput::SetEnterDown(bool down) {
    SetBit(ENTER_BIT, down);
}

PlayerInput StepInput::ForPlayer(int player, const StepInput& previous) const {
    return PlayerInput{IsDown(player, LEFT), IsDown(player, RIGHT), IsDown(player, UP),
                       IsDown(player, DOWN),
                       IsDown(player, FIRE) && !previous.IsDown(player, FIRE)};
}

bool StepInput::IsEnterPressed(const StepInput& previous) const {
    return IsEnterDown() && !previous.IsEnterDown();
}

Uint16 StepInput::GetOwnKeys() const {
    const Uint16 keyBits = (1u << KEYS_PER_PLAYER) - 1;
    // Player 2's RIGHT, 0x40, shifts down to 0x02. The mask then drops the unshifted upper keys
    // and Enter, which the shift has moved to bit 5.
    Uint16 own = static_cast<Uint16>((bits | bits >> KEYS_PER_PLAYER) & keyBits);
    if (IsEnterDown()) {
        own |= 1u << KEYS_PER_PLAYER;
    }
    return own;
}

StepInput StepInput::FromSides(const Uint16 sides[2]) {
    const Uint16 keyBits = (1u << KEYS_PER_PLAYER) - 1;
    // Sides 0x21 and 0x02 give 0x01 | 0x40 = 0x41, and Enter makes it 0x441. Without the mask,
    // side 0's Enter in bit 5 would become player 2's LEFT.
    StepInput input = FromBits(
        static_cast<Uint16>((sides[0] & keyBits) | (sides[1] & keyBits) << KEYS_PER_PLAYER));
    input.SetEnterDown(((sides[0] | sides[1]) >> KEYS_PER_PLAYER & 1) != 0);
    return input;
}
