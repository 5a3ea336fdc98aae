// A network match as the game screen's input source, hosted or joined at
// an address, or met in a room on a match server: this machine's players
// (either key set, or a pad) are one side. A host tells its player what to
// pass on (its addresses and port) and answers searches on the local
// network (LanSettings) until its other player is in. The session brings
// the other side's steps and plays them on the match (RewindableMatch),
// going back to put wrong guesses right. The steps both sides agree on are final
// and reach the observers in order. Shows what the match waits for or why
// it ended, and logs each round's end with the state's hash, so that two
// machines' logs can be compared.
//
// The session is borrowed and must outlive the source.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "InputSource.h"
#include "LanBeacon.h"
#include "NetSession.h"
#include "RewindableMatch.h"

class NetworkInput : public InputSource {
public:
    // The session's settings for Quellor's matches (NetworkPort.h), steps
    // stepLength ms long.
    static NetSession::Config MakeConfig(Uint32 stepLength);

    // Where a match through a room is arranged: the match server, and the
    // room's code to join one (empty: create one).
    struct Room {
        std::string server;
        Uint16 serverPort;
        std::string code;
    };

    // Hosts the match on port when joinHost is empty, else joins joinHost at port.
    NetworkInput(NetSession* session, const std::string& joinHost, Uint16 port);
    // Creates or joins a room (room.code) on the match server.
    NetworkInput(NetSession* session, const Room& room);

    void Start(MatchPlay& play) override;
    void Frame(MatchPlay& play) override;
    // Logs the steps both sides played and the malformed packets dropped;
    // in a room, then the path the match took.
    void Stop(const MatchPlay& play) override;
    std::string GetNotice() const override;
    // How many watch, once any do.
    std::string GetStatus() const override;
    bool IsOver() const override;
    int GetOwnPlayer() const override;
    // The round trip, the frames stalled and the rewinds so far.
    std::string GetFigures() const override;
    bool IsRepeatable() const override { return true; }

private:
    // Hands the steps that became final to the observers and logs the
    // rounds they ended.
    void FinishSteps(MatchPlay& play);
    // Logs the match's start and its end once each, as the session reaches
    // them; in a room also its code once made, and the path once found.
    void LogPhase();
    // Writes the inputs of both sides to a replay file when the machines'
    // matches differ.
    void WriteDivergedInputs() const;
    std::string Message() const;

    NetSession* session;
    std::string joinHost;
    Uint16 port;
    // The host's own addresses, for its player to pass on.
    std::vector<std::string> addresses;
    // While the host waits: its answer to searches on the local network.
    LanBeacon beacon;
    // The last round trip measured while the match was played: the link
    // forgets it once the other side has gone.
    Uint32 roundTrip;
    bool inRoom;
    Room room;
    bool codeLogged;
    bool pathLogged;
    // The watcher count last logged.
    int watchersLogged;
    std::unique_ptr<RewindableMatch> rewindable;
    Uint32 finishedSteps;
    bool finishedRoundOver;
    bool startLogged;
    bool endLogged;
};
