/// @class StepClock
/// The time the game's rules see: it moves on by exactly one step length per
/// step of the main loop, however long that step really took, so that the
/// same inputs play out the same way on any machine, under any load, live or
/// replayed. The frame loop's own timing (how long a frame lasts, the frame
/// rate) stays on the real clock, Framework::GetTicks.
///
/// The framework owns one, sets it to step 0 before each state's Init and
/// moves it on after each Update. Whoever replays or rewinds steps sets it.
#pragma once

#include <SDL.h>

class StepClock {
public:
    /// @param stepLength milliseconds per step, at least 1.
    explicit StepClock(Uint32 stepLength);

    /// Moves on by one step.
    void Advance();
    /// Jumps to the given step (0 is the first step of a state).
    void SetStep(Uint32 step);
    /// The number of the step being played: during a state's first Update it
    /// is 0, and it counts the steps played since that state's Init.
    Uint32 GetStep() const;
    /// Milliseconds per step, as given to the constructor.
    Uint32 GetStepLength() const;
    /// step × step length in milliseconds. It wraps like SDL's tick count, and
    /// the difference between two steps' ticks is exact across the wrap.
    Uint32 GetTicks() const;

private:
    Uint32 stepLength;
    Uint32 step;
};
