// A game's side of the match server's protocol without the game, for the
// server's tests and its load benchmark: one ENet host (one UDP socket,
// bound to a loopback address of the caller's choice, so that tests can
// play several "machines" on 127.0.0.0/8), one peer to the server, the room
// packets sent and what came back. The client owns its host; Pump is the
// only place it reads the network.
#pragma once

#include <SDL.h>
#include <enet/enet.h>

#include <cstddef>
#include <functional>
#include <string>

#include "RoomPacket.h"

namespace test {

class RoomClient {
public:
    RoomClient() = default;
    ~RoomClient();
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // Binds a socket on localAddress (e.g. "127.0.0.2", any port) and starts
    // connecting to the server at serverAddress:serverPort. False (with the
    // reason in error) when the socket or the peer cannot be made.
    bool Open(const char* localAddress, const char* serverAddress, Uint16 serverPort,
              std::string* error);

    // The room requests (reliable, as the game sends them).
    bool Create(const char* version = "1.2", Uint16 protocol = 1);
    bool Join(const char* code, const char* version = "1.2", Uint16 protocol = 1);
    bool AskRelay();
    // A match packet through the server (unreliable unless asked).
    bool SendRelay(const Uint8* data, size_t size, bool reliable = false);
    // Any bytes as one ENet packet on the given channel: for malformed ones.
    bool SendRaw(const Uint8* data, size_t size, bool reliable, Uint8 channel = 0);

    // Services the host: waits at most timeoutMs for the first event, then
    // takes whatever else is waiting, and sends what is queued.
    void Pump(Uint32 timeoutMs);
    // Sends what is queued without reading.
    void Flush();
    // Turns off ENet's thinning of unreliable packets on this link (both
    // ends: ENet passes the setting on), which answers round trips that
    // vary, as they do on a machine whose cores are busy: a load generator
    // measures the server, not that. Once connected.
    void KeepEveryPacket();

    // What the server said so far.
    bool IsConnected() const { return connected; }
    bool IsDisconnected() const { return disconnected; }
    const std::string& GetCode() const { return code; }
    bool HasPeer() const { return peerCandidates > 0; }
    int GetPeerCandidates() const { return peerCandidates; }
    bool IsRelaying() const { return relaying; }
    bool IsStopping() const { return stopping; }
    RoomPacket::Reason GetRefusal() const { return refusal; }
    int GetRefusals() const { return refusals; }
    int GetRefusals(RoomPacket::Reason reason) const {
        return reason < REASONS ? refusalsOf[reason] : 0;
    }
    // Packets from the server that did not decode (the server must never
    // send one).
    int GetUndecodable() const { return undecodable; }
    // Clears the last refusal, to tell the next answer apart.
    void ClearRefusal() { refusal = RoomPacket::NO_REASON; }

    // The socket, for waiting on many clients at once.
    int GetSocket() const { return host != nullptr ? static_cast<int>(host->socket) : -1; }

    // Called with every RELAY payload that arrives.
    std::function<void(const Uint8*, size_t)> onRelay;

private:
    bool Send(const RoomPacket& packet);
    void Receive(const ENetPacket& packet);

    ENetHost* host = nullptr;
    ENetPeer* server = nullptr;
    bool connected = false;
    bool disconnected = false;
    std::string code;
    int peerCandidates = 0;
    bool relaying = false;
    bool stopping = false;
    RoomPacket::Reason refusal = RoomPacket::NO_REASON;
    int refusals = 0;
    static const int REASONS = RoomPacket::VERSION + 1;
    int refusalsOf[REASONS] = {};
    int undecodable = 0;
};

// Starts ENet once for the process; false when it cannot start.
bool StartEnet();

}  // namespace test
