// NetCount's whole game: one number into which every step mixes both
// players' inputs, so that two machines hold the same number only if they
// played the same steps with the same inputs. It is what a game gives a
// network match (NetGame): save, load and play a step, and a saved state's
// hash.
//
// It keeps the states of the last statesToKeep steps saved, as many as the
// session asks for (NetSession::GetStatesToKeep), in a ring.
#pragma once

#include <vector>

#include "NetGame.h"

class CountGame : public NetGame {
public:
    explicit CountGame(int statesToKeep);

    void SaveStep(Uint32 step) override;
    void LoadStep(Uint32 step) override;
    void PlayStep(Uint32 step, const Uint16 inputs[2], bool replayed) override;
    Uint64 GetSavedHash(Uint32 step) const override;

    // The number now, after the steps played so far.
    Uint64 GetCount() const;

private:
    struct Saved {
        Uint32 step;
        Uint64 count;
    };
    const Saved& Find(Uint32 step) const;

    Uint64 count;
    std::vector<Saved> saved;
};
