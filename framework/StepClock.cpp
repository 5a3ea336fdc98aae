/*
 * Counts steps and derives game time from the count alone: step 3 at 40 ms gives 120 ticks.
 */
#include "StepClock.h"

StepClock::StepClock(Uint32 stepLength) : stepLength(stepLength), step(0) {}

void StepClock::Advance() {
    ++step;
}

void StepClock::SetStep(Uint32 step) {
    this->step = step;
}

Uint32 StepClock::GetStep() const {
    return step;
}

Uint32 StepClock::GetStepLength() const {
    return stepLength;
}

Uint32 StepClock::GetTicks() const {
    return step * stepLength;
}
