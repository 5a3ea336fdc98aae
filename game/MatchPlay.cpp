/*
 * Plays steps on a match and remembers the last input, while observers are told of final steps by
 * a separate call, so a source can play a step on a guess and announce it later.
 */
#include "MatchPlay.h"

MatchPlay::MatchPlay(const Match::Looks& looks, int fieldWidth)
    : match(looks, fieldWidth), stepsPlayed(0) {}

void MatchPlay::AddObserver(StepObserver* observer) {
    observers.push_back(observer);
}

void MatchPlay::Play(const StepInput& input) {
    match.Step(input, previous);
    // Must follow Step: set earlier, the input would be compared with itself and no new press
    // found.
    previous = input;
    ++stepsPlayed;
}

void MatchPlay::Finished(const StepInput& input) {
    for (StepObserver* observer : observers) {
        observer->StepFinal(input);
    }
}

void MatchPlay::PlayFinal(const StepInput& input) {
    Finished(input);
    Play(input);
}

void MatchPlay::Save(Saved* saved) const {
    match.Save(&saved->match);
    saved->previous = previous;
}

// stepsPlayed is not restored; a source that goes back sets it with SetStepsPlayed.
void MatchPlay::Restore(const Saved& saved) {
    match.Restore(saved.match);
    previous = saved.previous;
}

void MatchPlay::StopObservers() {
    for (StepObserver* observer : observers) {
        observer->MatchStopped();
    }
}
