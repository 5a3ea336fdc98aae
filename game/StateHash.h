// A 64-bit FNV-1a hash of the match's state, fed value by value. Each value
// goes in as its own four little-endian bytes, so the result depends on the
// values and their order alone: not on struct layout, padding, pointers or
// the machine. Two runs of a match, or two machines playing one, compare it.
#pragma once

#include <SDL.h>

class StateHash {
public:
    StateHash();

    void Add(Uint32 value);
    void AddInt(int value);
    void AddBool(bool value);
    // x, y, w and h.
    void AddRect(const SDL_Rect& rect);
    Uint64 Get() const;

private:
    Uint64 hash;
};
