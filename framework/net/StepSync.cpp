/*
 * Keeps each side's inputs in a vector indexed by step and drives the game through them.
 * AddRemoteInputs only notes the earliest wrong guess; the rewind waits for Settle, which PlayNext
 * runs first.
 */
#include "StepSync.h"

#include <algorithm>

namespace {
// The largest Uint32, so std::min and comparisons with nextStep need no special case.
const Uint32 NO_STEP = 0xFFFFFFFFu;
}  // namespace

// The first inputDelay steps get local input 0: with a delay of 3, the first AddLocalInput is for
// step 3.
StepSync::StepSync(int localSide, int inputDelay, int maxPrediction)
    : localSide(localSide),
      inputDelay(inputDelay),
      maxPrediction(maxPrediction),
      local(static_cast<size_t>(inputDelay), 0),
      nextStep(0),
      firstWrong(NO_STEP),
      stepsReplayed(0),
      rewinds(0) {}

bool StepSync::WantsLocalInput() const {
    return local.size() <= size_t(nextStep) + inputDelay;
}

void StepSync::AddLocalInput(Uint16 input) {
    local.push_back(input);
}

void StepSync::AddRemoteInputs(Uint32 first, const Uint16* inputs, int count) {
    if (first > remote.size()) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const Uint32 step = first + static_cast<Uint32>(i);
        if (step < remote.size()) {
            continue;
        }
        remote.push_back(inputs[i]);
        // Only steps already played have a guess to compare.
        if (step < used.size() && used[step] != inputs[i]) {
            firstWrong = std::min(firstWrong, step);
        }
    }
}

Uint16 StepSync::RemoteFor(Uint32 step) const {
    if (step < remote.size()) {
        return remote[step];
    }
    return remote.empty() ? 0 : remote.back();
}

bool StepSync::CanPlay() const {
    return nextStep < local.size() && size_t(nextStep) < remote.size() + maxPrediction;
}

void StepSync::Play(NetGame* game, Uint32 step, bool replayed) {
    Uint16 inputs[2];
    inputs[localSide] = local[step];
    inputs[1 - localSide] = RemoteFor(step);
    if (step == used.size()) {
        used.push_back(inputs[1 - localSide]);
    } else {
        // A replay may guess again, so the record must follow what was actually played.
        used[step] = inputs[1 - localSide];
    }
    game->PlayStep(step, inputs, replayed);
    if (replayed) {
        ++stepsReplayed;
    }
}

void StepSync::Settle(NetGame* game) {
    if (firstWrong >= nextStep) {
        firstWrong = NO_STEP;
        return;
    }
    ++rewinds;
    game->LoadStep(firstWrong);
    for (Uint32 step = firstWrong; step < nextStep; ++step) {
        // The first wrong step was just loaded; later saved states came from wrong input and are
        // replaced.
        if (step != firstWrong) {
            game->SaveStep(step);
        }
        Play(game, step, true);
    }
    firstWrong = NO_STEP;
}

void StepSync::PlayNext(NetGame* game) {
    Settle(game);
    game->SaveStep(nextStep);
    Play(game, nextStep, false);
    ++nextStep;
}

Uint32 StepSync::GetFinalSteps() const {
    const size_t known = std::min(local.size(), remote.size());
    // With 12 local and 10 remote inputs, nextStep 11 and firstWrong 8, the result is 8 until
    // Settle runs.
    return static_cast<Uint32>(std::min<size_t>({known, nextStep, firstWrong}));
}

void StepSync::GetInputs(Uint32 step, Uint16 inputs[2]) const {
    inputs[localSide] = local[step];
    inputs[1 - localSide] = remote[step];
}
