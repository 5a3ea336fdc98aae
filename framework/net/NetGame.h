/// @file
/// NetGame, what a game gives a network match.

/// @class NetGame
/// What a game gives a network match: the three calls of a rewindable
/// simulation, and the hash of a kept state. The match (NetSession) owns the
/// inputs, the guesses and the rewinding; the game owns what a state and an
/// input are.
///
/// Steps are numbered from 0, the match's first. SaveStep(s) is always called
/// just before PlayStep(s). LoadStep and GetSavedHash only ask for one of the
/// last NetSession::GetStatesToKeep() steps saved, so the game keeps that many
/// saved states (a ring indexed by step modulo that number will do).
///
/// The calls come from within NetSession::RunFrame only, on its thread; the
/// game must play a step the same way on every machine from the same state
/// and inputs.
#pragma once

#include <SDL.h>

class NetGame {
public:
    /// Nothing to free here.
    virtual ~NetGame() = default;

    /// Keeps the state at the start of step (before it is played), with its hash.
    virtual void SaveStep(Uint32 step) = 0;
    /// Goes back to the state kept for step.
    virtual void LoadStep(Uint32 step) = 0;
    /// Plays one step with both sides' inputs (inputs[0] the host's).
    /// replayed: the step was played before with a wrong guess of the other
    /// side's input and is played again after a rewind, so what it made the
    /// player hear the first time is not made again.
    virtual void PlayStep(Uint32 step, const Uint16 inputs[2], bool replayed) = 0;
    /// The hash of the state kept for step, compared between the two
    /// machines: equal states must give equal hashes on every machine.
    virtual Uint64 GetSavedHash(Uint32 step) const = 0;
};
