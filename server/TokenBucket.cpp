/*
 * Keeps a token count without any timer: Take and IsFull first add what the time since the last
 * call has earned.
 */
#include "TokenBucket.h"

TokenBucket::TokenBucket(double burst, double perSecond)
    : burst(burst), perSecond(perSecond), tokens(burst), last(0) {}

void TokenBucket::Reset(Uint32 now) {
    tokens = burst;
    last = now;
}

void TokenBucket::Refill(Uint32 now) {
    // Unsigned difference: right across the clock's wrap.
    const Uint32 elapsed = now - last;
    last = now;
    // At 0.5 tokens a second, 3000 ms add 1.5; fractions are kept for later calls.
    tokens += perSecond * (elapsed / 1000.0);
    if (tokens > burst) {
        tokens = burst;
    }
}

bool TokenBucket::Take(double amount, Uint32 now) {
    Refill(now);
    if (tokens < amount) {
        return false;
    }
    tokens -= amount;
    return true;
}

bool TokenBucket::IsFull(Uint32 now) {
    Refill(now);
    return tokens >= burst;
}
