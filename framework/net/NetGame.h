// What a game gives a network match: the three calls of a rewindable
// simulation. The match (StepSync, driven by NetSession) owns the inputs,
// the predictions and the rewinding; the game owns what a state is.
//
// Steps are numbered from 0, the match's first. SaveStep(s) is always called
// just before PlayStep(s); LoadStep is only asked for a step saved since the
// last LoadStep or within the last maxPrediction + 1 steps played, so the
// game keeps that many saved states.
#pragma once

#include <SDL.h>

class NetGame {
public:
    virtual ~NetGame() = default;

    // Keeps the state at the start of step (before it is played), with its hash.
    virtual void SaveStep(Uint32 step) = 0;
    // Goes back to the state kept for step.
    virtual void LoadStep(Uint32 step) = 0;
    // Plays one step with both sides' inputs (inputs[0] the host's). replayed:
    // the step was played before with a wrong guess of the other side's input
    // and is played again after a rewind, so what it made the player hear the
    // first time is not made again.
    virtual void PlayStep(Uint32 step, const Uint16 inputs[2], bool replayed) = 0;
    // The hash of the state kept for step.
    virtual Uint64 GetSavedHash(Uint32 step) const = 0;
};
