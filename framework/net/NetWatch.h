/// @file
/// NetWatch, one watcher of a room's match.
/// @class NetWatch
/// Watches the match of a room on a match server, from anywhere, at any
/// point of it: the server hands over the match's final steps (both sides'
/// inputs of each, never a guess) from step 0, as fast as this side takes
/// them, then the new ones as the players play them. The game plays the
/// steps it takes (TakeStep) in order, as fast as it likes while far behind,
/// then at the match's pace.
///
/// A watcher sends nothing to the players and cannot hold them up; the
/// server takes a limited number per room. The watch ends with a value
/// (GetEnding): the room was not found, was full, the server was lost, or
/// the match is over. Steps that arrived before the end can still be taken
/// after it.
///
/// It sits on the platform's room link (NetTransport), whatever the network
/// below. It owns its link and closes it when destroyed.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace Platform {
struct NetLink;
}

class NetWatch {
public:
    /// What must match the room's: the same as the players' NetSession
    /// Config protocol and gameVersion (the server refuses others).
    struct Config {
        Uint16 protocol = 1;               ///< The network protocol's version.
        std::string gameVersion = "1";     ///< The game's version.
        Uint32 serverSilenceLimit = 5000;  ///< Milliseconds the server may take to answer.
    };
    /// Why the watch ended.
    enum Ending {
        NOT_ENDED,         ///< It goes on.
        NO_NETWORK,        ///< No link could be opened (unknown server, no socket, no network).
        ROOM_NOT_FOUND,    ///< The server has no room with that code.
        ROOM_FULL,         ///< No more watchers fit in the room.
        VERSION_MISMATCH,  ///< The room's game is another version.
        SERVER_BUSY,       ///< The server turned this side away: too many requests.
        SERVER_SILENT,     ///< The server did not answer, or was lost.
        SERVER_STOPPING,   ///< The server shuts down.
        MATCH_OVER         ///< The room closed: every step of the match has come.
    };

    /// A watcher that has not yet asked for a room. The config is copied.
    explicit NetWatch(const Config& config);
    /// Closes the link, if any.
    ~NetWatch();
    NetWatch(const NetWatch&) = delete;             ///< Not copyable: it owns a link.
    NetWatch& operator=(const NetWatch&) = delete;  ///< Not copyable: it owns a link.

    /// Asks the match server at server (a name or an address) and its UDP
    /// port to watch the room with code (6 characters, any case). now: the
    /// same clock as Poll's. False, and ended with NO_NETWORK, when no link
    /// could be opened.
    bool Open(const std::string& server, Uint16 serverPort, const std::string& code, Uint32 now);
    /// Takes what arrived. Call it once per frame.
    void Poll(Uint32 now);
    /// Whether the server took this watcher (and steps may come).
    bool IsWatching() const { return watching; }
    /// Why the watch ended; NOT_ENDED while it goes on.
    Ending GetEnding() const { return ending; }
    /// The next final step's inputs (inputs[0] side 0's), in order from step
    /// 0: true and inputs set, or false when none has come yet.
    bool TakeStep(Uint16 inputs[2]);
    /// Steps taken so far: the next TakeStep gives this step.
    Uint32 GetStepsTaken() const { return taken; }
    /// Steps that have come: the players are at least this far.
    Uint32 GetStepsKnown() const { return static_cast<Uint32>(steps.size() / 2); }
    /// How far behind the players this side is: steps come but not taken.
    Uint32 GetStepsBehind() const { return GetStepsKnown() - taken; }
    /// Packets from the server that were not valid steps and were dropped.
    Uint64 GetMalformedPackets() const { return malformed; }

private:
    void Take(const Uint8* data, size_t size);
    void Follow(Uint32 now);

    Config config;
    Platform::NetLink* link;
    bool watching;
    Ending ending;
    Uint32 askedAt;
    // Side 0's and side 1's input of every step come, from step 0.
    std::vector<Uint16> steps;
    Uint32 taken;
    Uint64 malformed;
};
