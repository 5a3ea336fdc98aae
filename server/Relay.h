// One relayed player's side of the relay: the byte budget of what it sends
// through the server (a token bucket well above a match's own rate), and the
// relayed bytes waiting in the server's queue towards it. RoomServer owns one
// per connection slot; the queue count is lowered when ENet lets go of a
// relayed packet (EnetServer), so the Relay must outlive the packets it
// counts: the slots live as long as the server.
#pragma once

#include <SDL.h>

#include <cstddef>

#include "TokenBucket.h"

class Relay {
public:
    Relay(double bytesPerSecond, double burstBytes, size_t maxQueuedBytes);

    // A fresh player at now: full budget, the queue count untouched (ENet
    // may still hold packets of the slot's last player, and tells of them).
    void Reset(Uint32 now);
    // Whether size bytes sent by this player fit its budget at now; counts
    // them if so.
    bool Spend(size_t size, Uint32 now);
    // Whether size more bytes may wait towards this player; counts them as
    // queued if so.
    bool Enqueue(size_t size);
    // ENet let go of size queued bytes towards this player.
    void Dequeued(size_t size);
    size_t Queued() const { return queued; }

private:
    TokenBucket budget;
    size_t maxQueued;
    size_t queued;
};
