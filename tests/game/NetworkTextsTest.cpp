// What the screen and the log say about a network match, word for word (the
// whole-program tests wait for some of these lines), from real sessions on
// 127.0.0.1 brought to each phase and ending.
#include "NetworkTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SystemCalls.h"

namespace {

// A port of this process's own for each session pair.
Uint16 TestPort(int offset) {
    return static_cast<Uint16>(20000 + (test::ProcessId() % 8000) * 4 + offset);
}

// Plays nothing; its hash is whatever the test says, so two of them with
// different hashes diverge at the first compared step.
class HashOnly : public NetGame {
public:
    explicit HashOnly(Uint64 hash) : hash(hash) {}
    void SaveStep(Uint32) override {}
    void LoadStep(Uint32) override {}
    void PlayStep(Uint32, const Uint16*, bool) override {}
    Uint64 GetSavedHash(Uint32) const override { return hash; }

private:
    Uint64 hash;
};

NetSession::Config Config(const std::string& version, Uint16 protocol) {
    NetSession::Config config;
    config.gameVersion = version;
    config.protocol = protocol;
    return config;
}

// Frames of 40 ms on a clock of the test's own for the sessions with their
// games, until done or 500 frames; false when the frames ran out.
Uint32 now = 1000;
bool RunUntil(const std::vector<std::pair<NetSession*, NetGame*>>& sides,
              const std::function<bool()>& done) {
    for (int frame = 0; frame < 500; ++frame) {
        if (done()) {
            return true;
        }
        now += 40;
        for (const auto& side : sides) {
            side.first->RunFrame(0, now, side.second);
        }
        SDL_Delay(1);
    }
    return done();
}

std::string Says(const NetSession& session, const std::string& joinHost, Uint16 port) {
    return NetworkMessage(session, joinHost, port, "1.2", 3);
}

TEST(NetworkTextsTest, WaitingConnectingAPortTakenAndTheHostLeavingAreWorded) {
    const Uint16 port = TestPort(0);
    auto host = std::make_unique<NetSession>(Config("1.2", 3));
    ASSERT_TRUE(host->Host(port, now));
    EXPECT_EQ(Says(*host, "", port),
              "Waiting for the other player on UDP port " + std::to_string(port) + "...");

    NetSession second(Config("1.2", 3));
    EXPECT_FALSE(second.Host(port, now));
    EXPECT_EQ(second.GetEnding(), NetSession::NO_NETWORK);
    EXPECT_EQ(second.GetNetworkFailure(), NetSession::PORT_IN_USE);
    EXPECT_EQ(Says(second, "", port), "Cannot listen on UDP port " + std::to_string(port) +
                                          ": is another program using it?");

    NetSession guest(Config("1.2", 3));
    ASSERT_TRUE(guest.Join("127.0.0.1", port, now));
    EXPECT_EQ(Says(guest, "127.0.0.1", port),
              "Connecting to 127.0.0.1:" + std::to_string(port) + "...");
    HashOnly game(1);
    ASSERT_TRUE(RunUntil({{host.get(), &game}, {&guest, &game}}, [&] {
        return host->GetPhase() == NetSession::PLAYING && guest.GetPhase() == NetSession::PLAYING;
    }));
    EXPECT_EQ(Says(*host, "", port), "") << "nothing to say while the match is played";

    host.reset();
    ASSERT_TRUE(RunUntil({{&guest, &game}}, [&] { return guest.GetPhase() == NetSession::ENDED; }));
    EXPECT_EQ(Says(guest, "127.0.0.1", port), "Player 1 has left the game.");
}

TEST(NetworkTextsTest, DifferentVersionsAreNamedOnBothSides) {
    const Uint16 port = TestPort(1);
    NetSession host(Config("1.2", 3));
    NetSession guest(Config("1.3", 4));
    HashOnly game(1);
    ASSERT_TRUE(host.Host(port, now));
    ASSERT_TRUE(guest.Join("127.0.0.1", port, now));
    ASSERT_TRUE(RunUntil({{&host, &game}, {&guest, &game}}, [&] {
        return host.GetPhase() == NetSession::ENDED && guest.GetPhase() == NetSession::ENDED;
    }));
    EXPECT_EQ(NetworkMessage(host, "", port, "1.2", 3),
              "The two sides cannot play together: this side runs game version 1.2 with protocol "
              "3, the other side game version 1.3 with protocol 4.");
    EXPECT_EQ(NetworkMessage(guest, "127.0.0.1", port, "1.3", 4),
              "The two sides cannot play together: this side runs game version 1.3 with protocol "
              "4, the other side game version 1.2 with protocol 3.");
}

TEST(NetworkTextsTest, AFullMatchALeaverAndADivergenceAreWorded) {
    const Uint16 port = TestPort(2);
    const std::string at = "127.0.0.1:" + std::to_string(port);
    NetSession host(Config("1.2", 3));
    auto guest = std::make_unique<NetSession>(Config("1.2", 3));
    HashOnly game(1);
    ASSERT_TRUE(host.Host(port, now));
    ASSERT_TRUE(guest->Join("127.0.0.1", port, now));
    ASSERT_TRUE(RunUntil({{&host, &game}, {guest.get(), &game}},
                         [&] { return host.GetNextStep() > 5 && guest->GetNextStep() > 5; }));

    NetSession third(Config("1.2", 3));
    ASSERT_TRUE(third.Join("127.0.0.1", port, now));
    ASSERT_TRUE(RunUntil({{&host, &game}, {guest.get(), &game}, {&third, &game}},
                         [&] { return third.GetPhase() == NetSession::ENDED; }));
    EXPECT_EQ(Says(third, "127.0.0.1", port), "The game at " + at + " already has two players.");

    guest.reset();
    ASSERT_TRUE(RunUntil({{&host, &game}}, [&] { return host.GetPhase() == NetSession::ENDED; }));
    EXPECT_EQ(Says(host, "", port), "Player 2 has left the game.");

    // Two games whose hashes differ from the start: step 0 is the first compared.
    NetSession other(Config("1.2", 3));
    NetSession joiner(Config("1.2", 3));
    HashOnly its(1);
    HashOnly own(2);
    ASSERT_TRUE(other.Host(TestPort(3), now));
    ASSERT_TRUE(joiner.Join("127.0.0.1", TestPort(3), now));
    ASSERT_TRUE(RunUntil({{&other, &its}, {&joiner, &own}}, [&] {
        return other.GetPhase() == NetSession::ENDED && joiner.GetPhase() == NetSession::ENDED;
    }));
    for (const NetSession* side : {&other, &joiner}) {
        EXPECT_EQ(Says(*side, side == &joiner ? "127.0.0.1" : "", TestPort(3)),
                  "The two machines no longer play the same match: their states differ at step "
                  "0.");
    }
}

}  // namespace
