/*
 * Passes each final step to the borrowed recorder until a write fails.
 */
#include "Recording.h"

#include <string>

#include "Framework.h"

Recording::Recording(ReplayRecorder* recorder) : recorder(recorder), failed(false) {}

void Recording::StepFinal(const StepInput& input) {
    std::string error;
    // failed is tested first, so after one failure the recorder gets no more steps.
    if (!failed && !recorder->Write(input, &error)) {
        framework->Output("Warning: " + error);
        failed = true;
    }
}

void Recording::MatchStopped() {
    if (!failed) {
        framework->Output("Recorded " + std::to_string(recorder->GetStepCount()) + " steps to " +
                          recorder->GetFileName() + "!");
    }
}
