#include "RateLimit.h"

RateLimit::RateLimit(double burst, double perSecond, size_t maxAddresses)
    : burst(burst), perSecond(perSecond), maxAddresses(maxAddresses) {
    buckets.reserve(maxAddresses);
}

void RateLimit::ForgetIdle(Uint32 now) {
    for (auto it = buckets.begin(); it != buckets.end();) {
        if (it->second.IsFull(now)) {
            it = buckets.erase(it);
        } else {
            ++it;
        }
    }
}

bool RateLimit::Allow(Uint32 address, Uint32 now) {
    auto found = buckets.find(address);
    if (found == buckets.end()) {
        if (buckets.size() >= maxAddresses) {
            // Rare (a table full of busy addresses); the scan is bounded by
            // the table's size and frees the slots of everyone who calmed down.
            ForgetIdle(now);
            if (buckets.size() >= maxAddresses) {
                return false;
            }
        }
        TokenBucket bucket(burst, perSecond);
        bucket.Reset(now);
        found = buckets.emplace(address, bucket).first;
    }
    return found->second.Take(1, now);
}
