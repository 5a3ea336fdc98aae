// Keys as a restless player presses them, one step at a time: a walk one way
// or another (often up or down, so that shots land) for 5 to 40 steps, a tap
// of fire every 3 to 22 steps, and Enter in the first two steps of every 75,
// so that each round over starts the next. The generator is a seeded
// xorshift of our own, so that a seed is the same match with any standard
// library.
#pragma once

#include <SDL.h>

namespace test {

class Xorshift {
public:
    explicit Xorshift(Uint32 seed) : state(seed != 0 ? seed : 1) {}
    Uint32 Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // 0 to n - 1.
    int Below(int n) { return static_cast<int>(Next() % static_cast<Uint32>(n)); }

private:
    Uint32 state;
};

class RandomPlayer {
public:
    explicit RandomPlayer(Uint32 seed) : random(seed) {}

    // One side's keys for the step: left, right, up, down, fire in bits 0 to
    // 4, Enter in bit 5 (a network side's input).
    Uint16 Next(Uint32 step) {
        if (walkLeft-- == 0) {
            walk = static_cast<Uint16>(random.Below(16));
            walkLeft = 5 + random.Below(36);
        }
        Uint16 keys = walk;
        if (fireIn-- == 0) {
            fireIn = 3 + random.Below(20);
            keys |= 0x10;
        }
        if (step % 75 < 2) {
            keys |= 0x20;
        }
        return keys;
    }

private:
    Xorshift random;
    Uint16 walk = 0;
    int walkLeft = 0;
    int fireIn = 0;
};

}  // namespace test
