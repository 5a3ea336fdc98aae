// A rewindable stand-in for a game in the network tests: its state is a
// hash of every step's number and inputs, so two machines agree on it only
// if they played the same steps with the same inputs. It keeps every saved
// state (no ring), counts the steps it plays and replays, and the "sounds"
// of the steps it played first-hand; and how far back the match reached for
// a kept state, which NetSession::GetStatesToKeep must cover.
#pragma once

#include <algorithm>
#include <map>

#include "NetGame.h"

class ToyNetGame : public NetGame {
public:
    void SaveStep(Uint32 step) override {
        saved[step] = state;
        lastSaved = step;
    }
    void LoadStep(Uint32 step) override {
        Reach(step);
        state = saved.at(step);
        ++loads;
    }
    void PlayStep(Uint32 step, const Uint16 inputs[2], bool replayed) override {
        state =
            (state ^ (Uint64(step) << 32 | Uint64(inputs[0]) << 16 | inputs[1])) * 0x100000001B3ull;
        if (step >= breakFrom) {
            state ^= 1;
        }
        ++played;
        if (replayed) {
            ++replays;
        } else {
            ++sounds[step];
        }
    }
    Uint64 GetSavedHash(Uint32 step) const override {
        Reach(step);
        return saved.at(step);
    }

    Uint64 state = 0xCBF29CE484222325ull;
    std::map<Uint32, Uint64> saved;
    // From this step on the game plays its steps its own way (a divergence).
    Uint32 breakFrom = 0xFFFFFFFFu;
    int loads = 0;
    int played = 0;
    int replays = 0;
    std::map<Uint32, int> sounds;
    Uint32 lastSaved = 0;
    // The most states a ring would have needed for the loads and hashes
    // asked so far: 1 when only the step saved last was asked for.
    mutable Uint32 deepest = 0;

private:
    void Reach(Uint32 step) const { deepest = std::max(deepest, lastSaved - step + 1); }
};
