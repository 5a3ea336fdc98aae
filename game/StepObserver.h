// Hears the steps of a match that are final, whatever their source: a step
// played from the keyboard or a replay is final at once, a network step once
// both sides' inputs are known. Recording is one.
#pragma once

#include "StepInput.h"

class StepObserver {
public:
    virtual ~StepObserver() = default;
    // The next final step's input, in order from the match's first step; told
    // before a local step is played, so that a step that ends the program is
    // heard.
    virtual void StepFinal(const StepInput& input) = 0;
    // The match's screen ends.
    virtual void MatchStopped() {}
};
