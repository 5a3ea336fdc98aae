// A hundred watchers on quellor-server itself, on the loopback: two test
// clients play a relayed room (the creator hands over its final steps, and
// the two bounce stamped match packets through the relay), a hundred
// lightweight watchers join it mid-match. Every watcher must get every step
// from 0, in order, equal to the creator's, and the players' relay must go
// on carrying every packet. The round trips with and without the watchers
// are printed for bench/measure_watchers.sh (docs/performance.md), not
// asserted: time is a benchmark's business. So is how long one watcher
// takes to catch up with a 10-minute match, printed first. The watchers are
// served on a thread of their own (each client has its own ENet host), so
// that serving them does not lengthen the players' measured round trip.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RoomPacket.h"
#include "RoomTestClient.h"
#include "ServerProcess.h"

namespace {

using test::RoomTestClient;

const Uint32 WAIT_MS = 3000;
const int WATCHERS = 100;

RoomPacket Request(RoomPacket::Kind kind, const char* code) {
    RoomPacket packet;
    packet.kind = kind;
    packet.protocol = 1;
    EXPECT_TRUE(packet.SetGameVersion("1.0"));
    if (code != nullptr) {
        EXPECT_TRUE(packet.SetCode(code));
    }
    return packet;
}

Uint16 InputOf(Uint32 step, int side) {
    return static_cast<Uint16>((step * 2654435761u) >> (side == 0 ? 7 : 19));
}

// Waits for the next packet of kind, passing over WATCHERS counts.
bool Await(RoomTestClient* client, RoomPacket::Kind kind, RoomTestClient::Received* got) {
    for (int tries = 0; tries < 50; ++tries) {
        if (!client->Receive(got, WAIT_MS)) {
            return false;
        }
        if (got->packet.kind == kind) {
            return true;
        }
    }
    return false;
}

class Match {
public:
    explicit Match(Uint16 port) {
        EXPECT_TRUE(creator.Connect(port, WAIT_MS));
        EXPECT_TRUE(joiner.Connect(port, WAIT_MS));
        RoomTestClient::Received got;
        creator.Send(Request(RoomPacket::CREATE, nullptr));
        EXPECT_TRUE(Await(&creator, RoomPacket::CREATED, &got));
        code = got.packet.code;
        joiner.Send(Request(RoomPacket::JOIN, code.c_str()));
        EXPECT_TRUE(Await(&joiner, RoomPacket::PEER, &got));
        EXPECT_TRUE(Await(&creator, RoomPacket::PEER, &got));
        RoomPacket ask;
        ask.kind = RoomPacket::RELAY_ASK;
        creator.Send(ask);
        EXPECT_TRUE(Await(&creator, RoomPacket::RELAYING, &got));
        EXPECT_TRUE(Await(&joiner, RoomPacket::RELAYING, &got));
    }

    // Hands steps to first + count - 1 over, five at a time as a game does.
    void HandOver(Uint32 count) {
        for (Uint32 sent = 0; sent < count; sent += 5) {
            RoomPacket steps;
            steps.kind = RoomPacket::STEPS;
            steps.firstStep = handed;
            steps.stepCount = 5;
            for (int i = 0; i < 5; ++i) {
                steps.steps[i][0] = InputOf(handed + static_cast<Uint32>(i), 0);
                steps.steps[i][1] = InputOf(handed + static_cast<Uint32>(i), 1);
            }
            creator.Send(steps);
            handed += 5;
        }
    }

    // One relayed round trip creator -> joiner -> creator in ms, or -1 when
    // the packet did not come back in time.
    double RoundTrip(const std::function<void()>& serveOthers) {
        const Uint32 stamp = ++stamps;
        std::vector<Uint8> bytes = {RoomPacket::RELAY, 9, static_cast<Uint8>(stamp >> 8),
                                    static_cast<Uint8>(stamp)};
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        const auto elapsedMs = [&] {
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        // Reliable: ENet may drop unreliable packets of a busy link.
        creator.SendBytes(bytes, true);
        bool bounced = false;
        RoomTestClient::Received got;
        for (long spins = 0; spins < 100000000L; ++spins) {
            serveOthers();
            if (!bounced && joiner.Poll(&got) && got.packet.kind == RoomPacket::RELAY) {
                joiner.SendBytes(got.bytes, true);
                bounced = true;
            }
            if (bounced && creator.Poll(&got) && got.packet.kind == RoomPacket::RELAY &&
                got.bytes == bytes) {
                return elapsedMs();
            }
            if (elapsedMs() > WAIT_MS) {
                break;
            }
        }
        return -1;
    }

    RoomTestClient creator;
    RoomTestClient joiner;
    std::string code;
    Uint32 handed = 0;
    Uint32 stamps = 0;
};

struct Watcher {
    RoomTestClient client;
    bool watching = false;
    std::vector<Uint16> steps;
    bool outOfOrder = false;

    void Serve() {
        RoomTestClient::Received got;
        while (client.Poll(&got)) {
            if (got.packet.kind == RoomPacket::WATCHING) {
                watching = true;
            } else if (got.packet.kind == RoomPacket::STEPS) {
                if (got.packet.firstStep != steps.size() / 2) {
                    outOfOrder = true;
                }
                for (int i = 0; i < got.packet.stepCount; ++i) {
                    steps.push_back(got.packet.steps[i][0]);
                    steps.push_back(got.packet.steps[i][1]);
                }
            }
        }
    }
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

TEST(WatcherLoadTest, AHundredWatchersGetEveryStepAndThePlayersRelayGoesOn) {
    test::ServerProcess server;
    ASSERT_TRUE(server.Start(
        QUELLOR_SERVER_PROGRAM,
        {"--max-watchers", "100", "--max-per-address", "128", "--joins-per-minute", "1000"},
        10000));
    Match match(server.Port());
    ASSERT_FALSE(HasFailure());
    std::vector<std::unique_ptr<Watcher>> watchers;
    const auto serveWatchers = [&] {
        for (auto& watcher : watchers) {
            watcher->Serve();
        }
    };

    // Ten minutes of match (25 steps a second) before anyone watches, and
    // the round trips then.
    match.HandOver(10 * 60 * 25);
    ASSERT_TRUE(match.creator.Drain(20000)) << "the server took the steps";
    std::vector<double> alone;
    for (int i = 0; i < 50; ++i) {
        alone.push_back(match.RoundTrip([] {}));
    }
    // The first of the hundred comes alone.
    watchers.emplace_back(new Watcher);
    {
        Watcher& first = *watchers.back();
        ASSERT_TRUE(first.client.Connect(server.Port(), WAIT_MS));
        const std::chrono::steady_clock::time_point asked = std::chrono::steady_clock::now();
        first.client.Send(Request(RoomPacket::WATCH, match.code.c_str()));
        const Uint32 began = SDL_GetTicks();
        while (first.steps.size() < 2 * match.handed && SDL_GetTicks() - began < 20000) {
            first.Serve();
        }
        ASSERT_EQ(first.steps.size(), 2u * match.handed);
        std::printf(
            "a watcher caught up with a %u-step match in %.1f ms\n", match.handed,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked)
                .count());
    }
    for (int i = 1; i < WATCHERS; ++i) {
        watchers.emplace_back(new Watcher);
        ASSERT_TRUE(watchers.back()->client.Connect(server.Port(), WAIT_MS)) << "watcher " << i;
        watchers.back()->client.Send(Request(RoomPacket::WATCH, match.code.c_str()));
    }
    std::atomic<bool> stop(false);
    std::thread serving([&] {
        while (!stop) {
            serveWatchers();
            SDL_Delay(1);
        }
    });
    // The match goes on while they catch up and then follow: five steps
    // handed over for each round trip measured.
    std::vector<double> watched;
    for (int i = 0; i < 300; ++i) {
        match.HandOver(5);
        watched.push_back(match.RoundTrip([] {}));
    }
    stop = true;
    serving.join();
    const Uint32 total = match.handed;
    const Uint32 start = SDL_GetTicks();
    const auto allHaveAll = [&] {
        for (const auto& watcher : watchers) {
            if (watcher->steps.size() < 2 * total) {
                return false;
            }
        }
        return true;
    };
    while (!allHaveAll() && SDL_GetTicks() - start < 20000) {
        serveWatchers();
        SDL_Delay(1);
    }
    for (size_t i = 0; i < watchers.size(); ++i) {
        const Watcher& watcher = *watchers[i];
        EXPECT_TRUE(watcher.watching) << "watcher " << i;
        EXPECT_FALSE(watcher.outOfOrder) << "watcher " << i;
        ASSERT_EQ(watcher.steps.size(), 2u * total) << "watcher " << i;
        for (Uint32 step = 0; step < total; ++step) {
            if (watcher.steps[2 * step] != InputOf(step, 0) ||
                watcher.steps[2 * step + 1] != InputOf(step, 1)) {
                ADD_FAILURE() << "watcher " << i << " step " << step;
                break;
            }
        }
    }
    EXPECT_EQ(std::count(alone.begin(), alone.end(), -1.0), 0) << "relayed packets lost alone";
    EXPECT_EQ(std::count(watched.begin(), watched.end(), -1.0), 0)
        << "relayed packets lost with watchers";
    const std::vector<double> catching(watched.begin(), watched.begin() + 100);
    const std::vector<double> following(watched.begin() + 100, watched.end());
    std::printf(
        "relayed round trip (median, ms): %.3f alone, %.3f while %d watchers catch up, "
        "%.3f while they follow\n",
        Median(alone), Median(catching), WATCHERS, Median(following));
}

}  // namespace
