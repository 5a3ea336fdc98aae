// The server's limits in time: the token bucket under its rate limits and
// relay budgets.
#include <gtest/gtest.h>

#include "RateLimit.h"
#include "Relay.h"
#include "TokenBucket.h"

namespace {

TEST(RateLimitTest, AllowsABurstThenTheRateForEachAddressApart) {
    RateLimit limit(3, 0.5, 100);  // 3 at once, then one every 2 s
    const Uint32 start = 1000;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limit.Allow(1, start)) << i;
    }
    EXPECT_FALSE(limit.Allow(1, start));
    EXPECT_TRUE(limit.Allow(2, start)) << "another address has its own bucket";
    EXPECT_FALSE(limit.Allow(1, start + 1999));
    EXPECT_TRUE(limit.Allow(1, start + 2000));
    EXPECT_FALSE(limit.Allow(1, start + 2000));
    // A long pause refills up to the burst, not beyond.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limit.Allow(1, start + 600000)) << i;
    }
    EXPECT_FALSE(limit.Allow(1, start + 600000));
}

TEST(RateLimitTest, CountsRightAcrossTheClocksWrap) {
    RateLimit limit(1, 1, 10);
    const Uint32 beforeWrap = 0xFFFFFF00u;
    EXPECT_TRUE(limit.Allow(7, beforeWrap));
    EXPECT_FALSE(limit.Allow(7, beforeWrap + 500));
    EXPECT_TRUE(limit.Allow(7, beforeWrap + 1000)) << "1000 ms later, past zero";
}

TEST(RateLimitTest, ItsTableStaysBoundedAndForgetsOnlyCalmAddresses) {
    RateLimit limit(2, 1, 3);
    for (Uint32 address = 1; address <= 3; ++address) {
        EXPECT_TRUE(limit.Allow(address, 0));
        EXPECT_TRUE(limit.Allow(address, 0));
    }
    EXPECT_FALSE(limit.Allow(4, 0)) << "full of addresses still limited: refused";
    EXPECT_EQ(limit.Tracked(), 3u);
    // Address 1 calms down; 2 and 3 keep spending.
    EXPECT_TRUE(limit.Allow(2, 1500));
    EXPECT_TRUE(limit.Allow(3, 1500));
    EXPECT_TRUE(limit.Allow(4, 2000)) << "address 1's full bucket made room";
    EXPECT_EQ(limit.Tracked(), 3u);
    // Forgotten, address 2 would have a fresh burst of two.
    EXPECT_TRUE(limit.Allow(2, 2000));
    EXPECT_FALSE(limit.Allow(2, 2000)) << "a busy address kept its count";
}

TEST(RelayTest, BudgetsBytesAndBoundsTheQueue) {
    Relay relay(1000, 1500, 300);
    relay.Reset(0);
    EXPECT_TRUE(relay.Spend(1000, 0));
    EXPECT_FALSE(relay.Spend(501, 0));
    EXPECT_TRUE(relay.Spend(500, 0));
    EXPECT_FALSE(relay.Spend(100, 50)) << "50 ms bring 50 bytes";
    EXPECT_TRUE(relay.Spend(100, 100));

    EXPECT_TRUE(relay.Enqueue(200));
    EXPECT_FALSE(relay.Enqueue(101));
    EXPECT_TRUE(relay.Enqueue(100));
    relay.Dequeued(150);
    EXPECT_EQ(relay.Queued(), 150u);
    EXPECT_TRUE(relay.Enqueue(150));
    relay.Dequeued(1000);
    EXPECT_EQ(relay.Queued(), 0u) << "never below nothing";
}

}  // namespace
