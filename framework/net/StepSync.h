// The steps of a network match on one machine: both sides' inputs, the
// guesses made for the other side's inputs that have not arrived, and the
// rewinds that put a wrong guess right. No network here: NetSession feeds it
// what arrives and sends what it gives out.
//
// Delay-based lockstep and rollback are its two settings. A local input
// given now is for the step inputDelay steps ahead. A step is played once
// both its inputs are known (lockstep, maxPrediction 0), or with the other
// side's input guessed (its last known one) for at most maxPrediction steps
// beyond the last known one (rollback). When an input arrives that differs
// from the guess, the game is taken back to the first wrong step and the
// steps since are played again, so both machines play every step with the
// same inputs in the end and can never stay apart.
#pragma once

#include <SDL.h>

#include <vector>

#include "NetGame.h"

class StepSync {
public:
    // localSide: 0 for the host, 1 for the other side.
    StepSync(int localSide, int inputDelay, int maxPrediction);

    // True when this frame's local input is wanted (the local side is no
    // more than inputDelay steps ahead of the next step to play).
    bool WantsLocalInput() const;
    // The local input for the next local step.
    void AddLocalInput(Uint16 input);
    // Inputs of the other side for steps first to first + count - 1. Those
    // already known are ignored (they cannot change); a gap after the known
    // ones drops the whole packet, whose later copy fills it.
    void AddRemoteInputs(Uint32 first, const Uint16* inputs, int count);

    // Puts a wrong guess right: LoadStep of the first wrong step, then
    // PlayStep of every step since, replayed. Does nothing when every guess
    // so far was right.
    void Settle(NetGame* game);
    // Whether the next step can be played now.
    bool CanPlay() const;
    // Settles, then plays the next step. Call only when CanPlay.
    void PlayNext(NetGame* game);

    Uint32 GetNextStep() const { return nextStep; }
    // Steps with the local input known: 0 to GetLocalCount() - 1.
    Uint32 GetLocalCount() const { return static_cast<Uint32>(local.size()); }
    Uint32 GetRemoteCount() const { return static_cast<Uint32>(remote.size()); }
    const std::vector<Uint16>& GetLocalInputs() const { return local; }
    // Steps whose states are final: played with both inputs known, never to
    // be rewound. The state at the start of step s is final for s up to this.
    Uint32 GetFinalSteps() const;
    // Both inputs of a step before GetFinalSteps().
    void GetInputs(Uint32 step, Uint16 inputs[2]) const;

    // Steps played again after rewinds, and the rewinds.
    Uint64 GetStepsReplayed() const { return stepsReplayed; }
    Uint64 GetRewinds() const { return rewinds; }

private:
    Uint16 RemoteFor(Uint32 step) const;
    void Play(NetGame* game, Uint32 step, bool replayed);

    int localSide;
    int inputDelay;
    int maxPrediction;
    std::vector<Uint16> local;
    std::vector<Uint16> remote;
    // The other side's input each played step used, known or guessed.
    std::vector<Uint16> used;
    Uint32 nextStep;
    // The first step played with a wrong guess; NO_STEP when none.
    Uint32 firstWrong;
    Uint64 stepsReplayed;
    Uint64 rewinds;
};
