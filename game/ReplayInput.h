// A recorded match played again: each frame the replay's next step, until
// they are over; then the match stays as it is until the player leaves.
// The replay is borrowed and must outlive the source.
#pragma once

#include "InputSource.h"
#include "Replay.h"

class ReplayInput : public InputSource {
public:
    explicit ReplayInput(Replay* replay);

    // Says what is replayed and who played player 2 when the file says so,
    // and warns when another version recorded it.
    void Start(MatchPlay& play) override;
    // Plays the next step; after the last, logs the steps played and the
    // match's state hash once.
    void Frame(MatchPlay& play) override;
    bool IsRepeatable() const override { return true; }

private:
    Replay* replay;
    bool ended;
};
