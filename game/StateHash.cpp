/*
 * Folds values into one running 64-bit hash, where the other adding methods convert their argument
 * and pass it to Add.
 */
#include "StateHash.h"

namespace {
const Uint64 FNV_OFFSET_BASIS = 0xCBF29CE484222325ull;
const Uint64 FNV_PRIME = 0x100000001B3ull;
}  // namespace

StateHash::StateHash() : hash(FNV_OFFSET_BASIS) {}

void StateHash::Add(Uint32 value) {
    for (int byte = 0; byte < 4; ++byte) {
        // The lowest byte goes first: 0x01020304 is fed as 04, 03, 02, 01.
        hash ^= (value >> (8 * byte)) & 0xFFu;
        hash *= FNV_PRIME;
    }
}

void StateHash::AddInt(int value) {
    Add(static_cast<Uint32>(value));
}

void StateHash::AddBool(bool value) {
    Add(value ? 1u : 0u);
}

void StateHash::AddRect(const SDL_Rect& rect) {
    AddInt(rect.x);
    AddInt(rect.y);
    AddInt(rect.w);
    AddInt(rect.h);
}

Uint64 StateHash::Get() const {
    return hash;
}
