/*
 * Keeps recent match states in a ring, where a step's place is its number modulo the ring's size.
 * SaveStep overwrites whatever was there, and Find compares the stored step number before
 * LoadStep, GetSavedHash or GetStateAt uses the place.
 */
#include "RewindableMatch.h"

#include <string>

#include "Framework.h"

// At least one place is made, since the modulo in Find and SaveStep would otherwise divide by
// zero.
RewindableMatch::RewindableMatch(MatchPlay* play, int statesToKeep)
    : play(play), saved(static_cast<size_t>(statesToKeep > 0 ? statesToKeep : 1)) {}

// With 8 places, steps 3 and 11 share place 3: once 11 is saved, asking for 3 gives null.
const RewindableMatch::SavedStep* RewindableMatch::Find(Uint32 step) const {
    const SavedStep& place = saved[step % saved.size()];
    return place.step == step ? &place : nullptr;
}

void RewindableMatch::SaveStep(Uint32 step) {
    SavedStep& place = saved[step % saved.size()];
    place.step = step;
    play->Save(&place.state);
    place.hash = play->GetMatch().GetStateHash();
}

void RewindableMatch::LoadStep(Uint32 step) {
    const SavedStep* from = Find(step);
    if (from == nullptr) {
        framework->Error("The network match asked for step " + std::to_string(step) +
                         ", which is no longer kept!");
    }
    play->Restore(from->state);
}

void RewindableMatch::PlayStep(Uint32 step, const Uint16 inputs[2], bool replayed) {
    framework->GetStepClock().SetStep(step);
    framework->SetSoundsHeld(replayed);
    play->Play(StepInput::FromSides(inputs));
    framework->SetSoundsHeld(false);
}

Uint64 RewindableMatch::GetSavedHash(Uint32 step) const {
    const SavedStep* from = Find(step);
    // 0 stands for a step that is not kept.
    return from != nullptr ? from->hash : 0;
}

bool RewindableMatch::GetStateAt(Uint32 step, Uint32 nextStep, Match::Snapshot* state,
                                 Uint64* hash) const {
    // The next step to play may not be saved yet, so its state is read from the live match.
    if (step == nextStep) {
        play->GetMatch().Save(state);
        *hash = play->GetMatch().GetStateHash();
        return true;
    }
    const SavedStep* from = Find(step);
    if (from == nullptr) {
        return false;
    }
    *state = from->state.match;
    *hash = from->hash;
    return true;
}
