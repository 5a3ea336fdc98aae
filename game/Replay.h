// A recorded match: the version of the game that recorded it and the input
// of every step from the game screen's first step on, read whole from a
// replay file and then handed out step by step.
//
// The file is text. Its first line names the format, its version and the
// game's version: "quellor-replay 1 game 1.2", and, in a match against the
// computer, who played player 2: "quellor-replay 1 game 1.2 player2
// computer-hard" (1 to 32 of a-z, 0-9 and '-'; files without it, older ones
// too, were played by two people). Player 2's keys are in every step all the
// same, so a replay needs no computer. Each further line is a run of
// equal steps, "COUNT INPUT": COUNT steps (1 to 99999, decimal) whose input
// is INPUT (StepInput's bits, three hex digits). Every line ends in a line
// feed (a carriage return before it is allowed). ReplayRecorder writes each
// step as it is played, so a file that ends after any whole line is a
// shorter match, not a damaged one.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "StepInput.h"

namespace ReplayFormat {
const char* const NAME = "quellor-replay";
const int VERSION = 1;
// The header's optional field naming player 2, and its longest name.
const char* const SECOND_PLAYER_FIELD = " player2 ";
const size_t MAX_PLAYER_LENGTH = 32;
// Whether name may stand in that field.
bool IsPlayerName(const std::string& name);
// The longest run on one line; a longer one continues on the next.
const Uint32 MAX_RUN = 99999;
}  // namespace ReplayFormat

class Replay {
public:
    Replay();

    // Reads the whole file. On failure returns false and sets error to a
    // message that names the file and, for a damaged file, the line.
    bool Load(const std::string& fileName, std::string* error);
    // The same for a file's contents; fileName is used in messages only.
    bool Parse(const std::string& text, const std::string& fileName, std::string* error);

    const std::string& GetFileName() const;
    const std::string& GetGameVersion() const;
    // Who played player 2 ("computer-hard"); empty when the header does not
    // say (two people played).
    const std::string& GetSecondPlayer() const;
    Uint64 GetStepCount() const;
    // The input of the next step, from the first on; false after the last.
    bool NextStep(StepInput* input);

private:
    struct Run {
        Uint32 count;
        StepInput input;
    };

    bool ParseHeader(const std::string& line, std::string* problem);
    bool ParseRun(const std::string& line, std::string* problem);

    std::string fileName;
    std::string gameVersion;
    std::string secondPlayer;
    std::vector<Run> runs;
    Uint64 stepCount;
    size_t nextRun;
    Uint32 usedOfRun;
};
