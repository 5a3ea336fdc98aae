// A match against the computer: player 1 is the human at this machine, with
// either key set or a pad (as LocalInput reads them), player 2 the computer
// (ComputerPlayer). Each frame is one step. The computer decides its keys
// before the human's are read, so it cannot know them; Enter is the human's.
#pragma once

#include <string>

#include "ComputerPlayer.h"
#include "InputSource.h"

class ComputerInput : public InputSource {
public:
    explicit ComputerInput(ComputerPlayer::Level level);

    // A new match: the computer starts afresh from its level's seed, and
    // the log says who plays player 2.
    void Start(MatchPlay& play) override;
    void Frame(MatchPlay& play) override;

    // The replay header's name of player 2: "computer-hard".
    std::string GetSecondPlayer() const;

private:
    ComputerPlayer::Level level;
    ComputerPlayer computer;
};
