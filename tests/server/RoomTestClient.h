// A headless game's side of the room protocol for the server tests: an ENet
// host on 127.0.0.1 (one bound port, as the game's), connected to a match
// server, sending RoomPackets and waiting for what comes back. Every wait is
// bounded in time. Owns its ENet host.
#pragma once

#include <enet/enet.h>

#include <vector>

#include "RoomPacket.h"

namespace test {

class RoomTestClient {
public:
    struct Received {
        RoomPacket packet;
        // The packet's bytes (a RELAY's payload points into them).
        std::vector<Uint8> bytes;
        bool reliable;
    };

    RoomTestClient();
    ~RoomTestClient();
    RoomTestClient(const RoomTestClient&) = delete;
    RoomTestClient& operator=(const RoomTestClient&) = delete;

    // Connects to the server on 127.0.0.1:port; false if no connection in time.
    bool Connect(Uint16 port, Uint32 timeoutMs);
    // The client's own port, as the server should see it.
    Uint16 Port() const;
    void Send(const RoomPacket& packet, bool reliable = true);
    void SendBytes(const std::vector<Uint8>& bytes, bool reliable);
    // Waits for the next packet from the server; false when none came in
    // time or it did not decode.
    bool Receive(Received* out, Uint32 timeoutMs);
    // The next packet already here, without waiting; false when none is
    // (or it did not decode). Lets one thread serve many clients.
    bool Poll(Received* out);
    // Serves the connection until every reliable packet sent has been
    // acknowledged; false when that takes longer than timeoutMs. What
    // arrives meanwhile is dropped.
    bool Drain(Uint32 timeoutMs);
    // Waits for the server to disconnect this client.
    bool AwaitDisconnect(Uint32 timeoutMs);

private:
    ENetHost* host;
    ENetPeer* server;
    bool connected;
};

}  // namespace test
