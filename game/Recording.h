// Records a match to a replay file by hearing its final steps, whatever
// their source. A write that fails logs one warning and ends the recording;
// the match goes on. The recorder is borrowed and must outlive the recording.
#pragma once

#include "ReplayRecorder.h"
#include "StepObserver.h"

class Recording : public StepObserver {
public:
    // recorder: open, its header written.
    explicit Recording(ReplayRecorder* recorder);

    void StepFinal(const StepInput& input) override;
    // Logs how many steps went to which file, unless a write failed.
    void MatchStopped() override;

private:
    ReplayRecorder* recorder;
    bool failed;
};
