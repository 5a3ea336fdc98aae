// A token bucket: up to burst tokens, refilled at perSecond, spent by Take.
// Times are milliseconds of a clock that may wrap (SDL/ENet style Uint32);
// a bucket left alone longer than the wrap simply reads as full.
#pragma once

#include <SDL.h>

class TokenBucket {
public:
    TokenBucket(double burst, double perSecond);

    // Starts full at now.
    void Reset(Uint32 now);
    // Takes amount tokens if the bucket holds them at now; false (and nothing
    // taken) otherwise.
    bool Take(double amount, Uint32 now);
    // Whether the bucket has filled up again by now: forgetting it changes
    // nothing.
    bool IsFull(Uint32 now);

private:
    void Refill(Uint32 now);

    double burst;
    double perSecond;
    double tokens;
    Uint32 last;
};
