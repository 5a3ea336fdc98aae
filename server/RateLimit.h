// Per source address rate limits (room creation, code tries): a token
// bucket per IPv4 address, in a table of fixed size so a flood from many
// addresses cannot grow it. Owns its buckets.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <unordered_map>

#include "TokenBucket.h"

class RateLimit {
public:
    // burst requests at once, then perSecond; at most maxAddresses remembered.
    RateLimit(double burst, double perSecond, size_t maxAddresses);

    // Whether address may make one more request at now (and counts it).
    // With the table full of addresses still being limited, false.
    bool Allow(Uint32 address, Uint32 now);
    size_t Tracked() const { return buckets.size(); }

private:
    // Forgets the addresses whose buckets are full again.
    void ForgetIdle(Uint32 now);

    double burst;
    double perSecond;
    size_t maxAddresses;
    std::unordered_map<Uint32, TokenBucket> buckets;
};
