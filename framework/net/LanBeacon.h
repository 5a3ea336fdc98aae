/// @file
/// LanBeacon, a hosted game's answer to searches on the local network.

/// @class LanBeacon
/// Makes a hosted game findable on the local network: listens on the
/// discovery port for the queries LanSearch broadcasts and answers each with
/// the game's port, versions and machine name, never more bytes than the
/// query had. Several beacons on one machine share the port.
///
/// The beacon owns its socket; Close (or the destructor) frees it.
#pragma once

#include <SDL.h>

#include <string>

namespace Platform {
struct NetDatagrams;
}

class LanBeacon {
public:
    LanBeacon() = default;
    ~LanBeacon();
    LanBeacon(const LanBeacon&) = delete;             ///< Not copyable: it owns a socket.
    LanBeacon& operator=(const LanBeacon&) = delete;  ///< Not copyable: it owns a socket.

    /// Starts listening on discoveryPort for queries, to answer that the
    /// game of protocol and gameVersion waits on gamePort on the machine
    /// called name (cut and cleaned to fit). False when the port cannot be
    /// had; the game can still be joined by its address then.
    bool Open(Uint16 discoveryPort, Uint16 gamePort, Uint16 protocol,
              const std::string& gameVersion, const std::string& name);
    /// Answers the queries that arrived, without waiting; malformed ones are
    /// dropped. Call it once a frame while the game waits for its player.
    void Answer();
    /// Stops answering (the game found its player).
    void Close();
    /// Whether it answers queries (Open succeeded and Close was not called).
    bool IsOpen() const { return socket != nullptr; }
    /// Queries answered so far.
    int GetAnswered() const { return answered; }

private:
    Platform::NetDatagrams* socket = nullptr;
    Uint8 answer[64];
    size_t answerSize = 0;
    int answered = 0;
};
