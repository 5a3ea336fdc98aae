/*
 * Keeps two independent byte counts for a slot, and a refused Enqueue changes nothing.
 */
#include "Relay.h"

Relay::Relay(double bytesPerSecond, double burstBytes, size_t maxQueuedBytes)
    : budget(burstBytes, bytesPerSecond), maxQueued(maxQueuedBytes), queued(0) {}

void Relay::Reset(Uint32 now) {
    budget.Reset(now);
}

bool Relay::Spend(size_t size, Uint32 now) {
    return budget.Take(static_cast<double>(size), now);
}

bool Relay::Enqueue(size_t size) {
    if (queued + size > maxQueued) {
        return false;
    }
    queued += size;
    return true;
}

void Relay::Dequeued(size_t size) {
    // The count is unsigned: releasing more than is queued must stop at zero, not wrap.
    queued = size <= queued ? queued - size : 0;
}
