// A match being played: the match, the input of the step before (the next
// step tells new presses from it), the count of steps played, and the
// observers that hear each final step. Input sources play the steps on it;
// the game screen draws its match.
//
// Observers are borrowed and must outlive it.
#pragma once

#include <SDL.h>

#include <vector>

#include "Match.h"
#include "StepInput.h"
#include "StepObserver.h"

class MatchPlay {
public:
    MatchPlay(const Match::Looks& looks, int fieldWidth);

    void AddObserver(StepObserver* observer);

    // Plays the next step with input.
    void Play(const StepInput& input);
    // Tells the observers that the next final step had input.
    void Finished(const StepInput& input);
    // Plays a step that is final at once: heard, then played.
    void PlayFinal(const StepInput& input);

    Match& GetMatch() { return match; }
    const Match& GetMatch() const { return match; }
    const StepInput& GetPrevious() const { return previous; }
    // Steps played since the start (a network match sets where it stands).
    Uint64 GetStepsPlayed() const { return stepsPlayed; }
    void SetStepsPlayed(Uint64 steps) { stepsPlayed = steps; }

    // A step's state for going back to it: the match and the step before's input.
    struct Saved {
        Match::Snapshot match;
        StepInput previous;
    };
    void Save(Saved* saved) const;
    void Restore(const Saved& saved);

    void StopObservers();

private:
    Match match;
    StepInput previous;
    Uint64 stepsPlayed;
    std::vector<StepObserver*> observers;
};
