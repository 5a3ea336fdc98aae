// Where a match's steps come from: the keyboard and pads, a replay file, a
// network session, the computer. The game screen asks its one source once a
// frame and never which kind it has; each kind is a class of its own, and a
// new one changes none of the others.
#pragma once

#include <string>

#include "MatchPlay.h"

class InputSource {
public:
    virtual ~InputSource() = default;

    // The screen starts with a new match, play, which stays until Stop: a
    // network source connects, a replay says what it plays.
    virtual void Start(MatchPlay& play) { (void)play; }
    // Once a frame: plays on play the steps due now (one for a local source,
    // none once a replay is over, as many as the session allows for a
    // network match, rewinding) and tells play which became final.
    virtual void Frame(MatchPlay& play) = 0;
    // The screen ends: closing log lines.
    virtual void Stop(const MatchPlay& play) { (void)play; }

    // A notice over the match (waiting for the other side, why the match
    // ended); empty for none.
    virtual std::string GetNotice() const { return std::string(); }
    // A few words for the score bar (how many watch a network match, or that
    // this machine watches one); empty for none.
    virtual std::string GetStatus() const { return std::string(); }
    // Whether Enter leaves the screen now (a network match that has ended).
    virtual bool IsOver() const { return false; }
    // The player this machine plays (0 or 1) when the other is played
    // elsewhere (a network match), so that the screen says which; -1 when
    // both are played here.
    virtual int GetOwnPlayer() const { return -1; }
    // Figures about the source for the overlay F6 shows (a network match's
    // round trip, stalls and rewinds); empty for none.
    virtual std::string GetFigures() const { return std::string(); }
    // Whether the match can be played again step for step (a replay, a
    // network match), so that screenshots say which step they show.
    virtual bool IsRepeatable() const { return false; }
};
