// A match as a network session plays it (the engine's NetGame calls): the
// states at the start of the last steps are kept, so that the session can
// go back to one and play the steps since again with the inputs that
// arrived; a step played again is silent, as it was heard the first time.
//
// The match being played is borrowed and must outlive this.
#pragma once

#include <SDL.h>

#include <vector>

#include "MatchPlay.h"
#include "NetGame.h"

class RewindableMatch : public NetGame {
public:
    // Keeps the states of the last statesToKeep steps (the session says how many).
    RewindableMatch(MatchPlay* play, int statesToKeep);

    void SaveStep(Uint32 step) override;
    // A step no longer kept ends the program: the session asked for more
    // than it said it would.
    void LoadStep(Uint32 step) override;
    void PlayStep(Uint32 step, const Uint16 inputs[2], bool replayed) override;
    Uint64 GetSavedHash(Uint32 step) const override;

    // The match's state at the start of step, and its hash: the one on
    // screen when step is the next to play, else the one kept for it.
    // False when it is neither.
    bool GetStateAt(Uint32 step, Uint32 nextStep, Match::Snapshot* state, Uint64* hash) const;

private:
    struct SavedStep {
        // No step until one is saved in this place.
        Uint32 step = 0xFFFFFFFFu;
        MatchPlay::Saved state;
        Uint64 hash = 0;
    };
    const SavedStep* Find(Uint32 step) const;

    MatchPlay* play;
    std::vector<SavedStep> saved;
};
