// A match watched through a room on the match server (quellor --watch CODE):
// plays the match's final steps as the server hands them over, never a
// guess; as fast as it can while far behind the players, then one a frame,
// a few steps behind them. The rounds' Enter is in the players' inputs, so
// the watcher's rounds follow theirs. Says what it waits for and how the
// watch ended.
//
// Owns its NetWatch.
#pragma once

#include <SDL.h>

#include <string>

#include "InputSource.h"
#include "NetWatch.h"

class WatchInput : public InputSource {
public:
    // Steps behind the players at which the watcher plays at their pace; more
    // and it catches up.
    static constexpr Uint32 FOLLOW_BEHIND = 8;
    // The most steps played in one frame while catching up, and the time
    // they may take: the screen still shows how far it got.
    static constexpr Uint32 CATCH_UP_STEPS = 2000;
    static constexpr Uint32 CATCH_UP_MS = 100;

    WatchInput(const std::string& server, Uint16 serverPort, const std::string& code);

    void Start(MatchPlay& play) override;
    void Frame(MatchPlay& play) override;
    void Stop(const MatchPlay& play) override;
    std::string GetNotice() const override;
    std::string GetStatus() const override;
    bool IsOver() const override;
    std::string GetFigures() const override;
    bool IsRepeatable() const override { return true; }

private:
    bool PlayOne(MatchPlay& play);

    std::string server;
    Uint16 serverPort;
    std::string code;
    NetWatch watch;
    bool caughtUp;
    bool endLogged;
    bool roundOver;
};
