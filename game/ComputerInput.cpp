#include "ComputerInput.h"

#include "Framework.h"
#include "LocalInput.h"

ComputerInput::ComputerInput(ComputerPlayer::Level level)
    : level(level), computer(1, level, ComputerPlayer::GetMatchSeed(level)) {}

void ComputerInput::Start(MatchPlay&) {
    computer = ComputerPlayer(1, level, ComputerPlayer::GetMatchSeed(level));
    framework->Output("Player 2: " + GetSecondPlayer() + "!");
}

void ComputerInput::Frame(MatchPlay& play) {
    // The computer's keys first: it sees the match before this step, never
    // the human's keys for it.
    const Uint16 computerKeys = computer.Decide(play.GetMatch());
    // Player 1 may use either key set; Enter counts from the human alone.
    const Uint16 sides[2] = {LocalInput::ReadPlayers().GetOwnKeys(), computerKeys};
    play.PlayFinal(StepInput::FromSides(sides));
}

std::string ComputerInput::GetSecondPlayer() const {
    return ComputerPlayer::GetPlayerName(level);
}
