#include "CountGame.h"

#include <cstdio>
#include <cstdlib>

CountGame::CountGame(int statesToKeep)
    : count(0xCBF29CE484222325ull),
      saved(static_cast<size_t>(statesToKeep > 0 ? statesToKeep : 1), Saved{0xFFFFFFFFu, 0}) {}

void CountGame::SaveStep(Uint32 step) {
    saved[step % saved.size()] = Saved{step, count};
}

const CountGame::Saved& CountGame::Find(Uint32 step) const {
    const Saved& kept = saved[step % saved.size()];
    if (kept.step != step) {
        // The session only asks for the states it said to keep: this is a bug.
        std::fprintf(stderr, "netcount: step %u is no longer kept!\n", static_cast<unsigned>(step));
        std::exit(1);
    }
    return kept;
}

void CountGame::LoadStep(Uint32 step) {
    count = Find(step).count;
}

void CountGame::PlayStep(Uint32 step, const Uint16 inputs[2], bool) {
    // Order matters: a step with the inputs swapped gives another number.
    count = (count ^ step) * 0x100000001B3ull;
    count = (count ^ inputs[0]) * 0x100000001B3ull;
    count = (count ^ (Uint64(inputs[1]) << 16)) * 0x100000001B3ull;
}

Uint64 CountGame::GetSavedHash(Uint32 step) const {
    return Find(step).count;
}

Uint64 CountGame::GetCount() const {
    return count;
}
