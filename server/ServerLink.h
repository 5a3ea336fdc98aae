// What RoomServer needs of the network: send a packet to a connected player
// (its slot number), and let one go. EnetServer answers it on ENet and, for
// the WebSocket slots (ServerLimits::maxConnections on, maxWebConnections of
// them), through its WebServer; the unit tests answer it with a record.
#pragma once

#include <SDL.h>

#include <cstddef>

class ServerLink {
public:
    virtual ~ServerLink() = default;
    // Queues data to player (on the reliable channel when reliable; a
    // WebSocket is reliable anyway).
    virtual void Send(int player, const Uint8* data, size_t size, bool reliable) = 0;
    // Queues data reliably to player, as Send, and reports its size to
    // RoomServer::Delivered once the network let go of it (sent and
    // acknowledged, or dropped with the connection): watchers' steps are paced
    // by what is still queued.
    virtual void SendCounted(int player, const Uint8* data, size_t size) = 0;
    // Disconnects player once what is queued to it has gone; its
    // disconnection is reported to RoomServer as any other.
    virtual void Drop(int player) = 0;
};
