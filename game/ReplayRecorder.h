// Writes the input of every step of a match to a replay file (format: see
// Replay.h) as the match is played. Each step is in the file when Write
// returns: the line of the current run is rewritten in place and flushed, so
// a crash or a kill loses at most the step being played, and what is left is
// a valid, shorter replay.
#pragma once

#include <SDL.h>

#include <cstdio>
#include <string>

#include "StepInput.h"

class ReplayRecorder {
public:
    ReplayRecorder();
    // Closes the file.
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Creates the file (replacing one of that name) and writes its header.
    // On failure returns false and sets error to a message naming the file.
    bool Open(const std::string& fileName, const std::string& gameVersion, std::string* error);
    // Names who plays player 2 in the header ("computer-hard"; see
    // Replay.h), before the first step: the file is written anew with it.
    // On a bad name, after a step or on a failed write returns false and
    // sets error; a failed write drops every later step.
    bool SetSecondPlayer(const std::string& name, std::string* error);
    // Adds one step. Once a write fails (a full disk, say) it returns false
    // with that write's message, and every later step is dropped.
    bool Write(const StepInput& input, std::string* error);

    const std::string& GetFileName() const;
    // The steps in the file.
    Uint64 GetStepCount() const;

private:
    bool WriteHeader(std::string* error);
    bool Fail(std::string* error);

    std::string fileName;
    std::string gameVersion;
    std::string secondPlayer;
    std::FILE* file;
    bool failed;
    // The message of the write that failed, for every later call.
    std::string failure;
    long runStart;
    Uint32 runCount;
    StepInput runInput;
    Uint64 stepCount;
};
