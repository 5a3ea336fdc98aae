// The match server's network side: one ENet host on a UDP port of every IPv4
// address, its events handed to a RoomServer, and RoomServer's packets sent
// (the ServerLink). Relayed packets are passed on as ENet received them, not
// copied; ENet reports when it lets go of one, and RoomServer's count of the
// bytes queued towards each player follows.
//
// With a WebServer attached, the link also covers its WebSocket slots (from
// ServerLimits::maxConnections on): their packets go through it, and its
// connections are serviced in the same loop: one wait (libwebsockets' poll,
// which also watches ENet's socket) wakes for either side.
//
// Owns the ENet host (and ENet's library state while it is open); borrows
// the WebServer.
#pragma once

#include <enet/enet.h>

#include <csignal>
#include <vector>

#include "RoomServer.h"
#include "ServerLimits.h"
#include "ServerLink.h"
#include "WebServer.h"

class EnetServer : public ServerLink {
public:
    explicit EnetServer(const ServerLimits& limits);
    ~EnetServer() override;
    EnetServer(const EnetServer&) = delete;
    EnetServer& operator=(const EnetServer&) = delete;

    // Binds port (0: a free one) on every IPv4 address; false when ENet or
    // the port cannot be had.
    bool Open(Uint16 port);
    // Serves WebSocket players and the site with web as well; call before Run.
    void AttachWeb(WebServer* web);
    // The bound port.
    Uint16 Port() const;
    // Serves rooms until *stop turns non-zero, then sends STOPPING to every
    // player, waits at most ServerLimits::stopWaitMs for them to go, and
    // closes the host. rooms must be the one whose link this is.
    void Run(const volatile std::sig_atomic_t* stop, RoomServer* rooms);

    void Send(int player, const Uint8* data, size_t size, bool reliable) override;
    void SendCounted(int player, const Uint8* data, size_t size) override;
    void Drop(int player) override;
    // A packet relayed from a WebSocket player to ENet player, counted by
    // RoomServer until ENet lets it go. Reliable: a WebSocket sender has no
    // other kind.
    void Relay(int player, const Uint8* data, size_t size);

private:
    // Where a relayed packet's release is reported: fixed per slot.
    struct Slot {
        RoomServer* rooms;
        int player;
    };
    static void RelayedPacketFreed(ENetPacket* packet);

    void Handle(const ENetEvent& event, Uint32 now);
    void Serve(Uint32 waitMs);
    void Close();

    ServerLimits limits;
    ENetHost* host;
    bool enetStarted;
    RoomServer* rooms;
    std::vector<Slot> slots;
    WebServer* web;
    // Whether the WebServer's wait also wakes for ENet's socket.
    bool watched;
};
