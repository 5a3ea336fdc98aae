// A small generator with a fixed sequence per seed, so that every run of the
// media generator draws the same grain, noise and damage marks.
#pragma once

#include <cstdint>

class Random {
public:
    explicit Random(uint32_t seed) : state(seed != 0 ? seed : 0x9e3779b9u) {}

    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // In [0, 1).
    float Uniform() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

private:
    uint32_t state;
};
