// Network matches between two sessions in one process, over 127.0.0.1,
// directly or through the tests' impairment relay. The sessions' clock is a
// count of frames, not the wall clock: a busy machine plays the same match in
// the same frames, only later. ENet keeps real time for its own time-outs,
// which the silence limit sets far beyond what the frame budgets take. Every
// wait is bounded in frames, and in real time against a hang.
#include "NetSession.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SystemCalls.h"
#include "TestSupport.h"
#include "ToyNetGame.h"
#include "UdpRelay.h"

namespace {

// Ports of its own for each test process, so parallel tests never meet.
Uint16 TestPort(int offset) {
    return static_cast<Uint16>(20000 + (test::ProcessId() % 8000) * 4 + offset);
}

// A short step, so that the relay's delays are several steps long.
const Uint32 FRAME = 10;
// The silence limit, in the sessions' time: 1000 frames. It is also ENet's
// time-out in real time, which a loaded machine must not reach by stalling.
const Uint32 SILENCE_LIMIT = 10000;
// Only a hang takes this long: the frame budgets run out well before.
const Uint32 HANG_GUARD = 120000;

// The sessions' clock: FRAME ms more each frame, whatever the wall clock.
Uint32 testTime = 1000;

NetSession::Config TestConfig(bool lockstep) {
    NetSession::Config config;
    config.protocol = 3;
    config.gameVersion = "1.2";
    config.inputMask = 0x3F;
    config.inputDelay = lockstep ? 3 : 0;
    config.maxPrediction = lockstep ? 0 : 8;
    config.hashInterval = 25;
    config.silenceLimit = SILENCE_LIMIT;
    config.stepLength = FRAME;
    return config;
}

// One side of a match: its session, its game and its random keys, which
// change every few steps.
struct Side {
    Side(const NetSession::Config& config, Uint32 seed) : session(config), random(seed) {}
    void Frame(Uint32 now) {
        if (random() % 4 == 0) {
            keys = static_cast<Uint16>(random() & 0x3F);
        }
        session.RunFrame(keys, now, &game);
    }
    NetSession session;
    ToyNetGame game;
    std::mt19937 random;
    Uint16 keys = 0;
};

// Runs frames of the sides (and pumps the relay, on the same clock) until
// done says so; false when the frames ran out first.
bool RunUntil(std::vector<Side*> sides, const std::function<bool()>& done, int frames,
              test::UdpRelay* relay = nullptr) {
    const Uint32 start = SDL_GetTicks();
    for (int frame = 0; !done(); ++frame) {
        if (frame == frames || SDL_GetTicks() - start > HANG_GUARD) {
            return false;
        }
        testTime += FRAME;
        if (relay != nullptr) {
            relay->Pump(testTime);
        }
        for (Side* side : sides) {
            side->Frame(testTime);
        }
        SDL_Delay(1);
    }
    return true;
}

// The toy game's state at the start of step, played from both sides' final
// inputs as side knows them.
Uint64 TrueState(const Side& side, Uint32 step) {
    ToyNetGame game;
    for (Uint32 s = 0; s < step; ++s) {
        Uint16 inputs[2];
        side.session.GetInputs(s, inputs);
        game.PlayStep(s, inputs, false);
    }
    return game.state;
}

// Whether both sides hold the final state at the start of step, kept.
bool BothFinal(const Side& a, const Side& b, Uint32 step) {
    return a.session.GetFinalSteps() > step && b.session.GetFinalSteps() > step;
}

// Why a session is not playing, for a failure's message.
std::string Why(const NetSession& session) {
    return "phase " + std::to_string(session.GetPhase()) + ", ending " +
           std::to_string(session.GetEnding());
}

void ExpectSameMatch(const Side& host, const Side& guest, Uint32 steps) {
    EXPECT_EQ(host.session.GetPhase(), NetSession::PLAYING) << Why(host.session);
    EXPECT_EQ(guest.session.GetPhase(), NetSession::PLAYING) << Why(guest.session);
    EXPECT_EQ(host.game.saved.at(steps), guest.game.saved.at(steps));
    EXPECT_EQ(host.game.saved.at(steps), TrueState(host, steps));
    EXPECT_EQ(guest.game.saved.at(steps), TrueState(guest, steps));
    for (Uint32 step = 0; step < steps; ++step) {
        Uint16 fromHost[2];
        Uint16 fromGuest[2];
        host.session.GetInputs(step, fromHost);
        guest.session.GetInputs(step, fromGuest);
        ASSERT_EQ(fromHost[0], fromGuest[0]) << "step " << step;
        ASSERT_EQ(fromHost[1], fromGuest[1]) << "step " << step;
    }
    Uint16 beyond[2] = {1, 1};
    host.session.GetInputs(host.session.GetKnownSteps(), beyond);
    EXPECT_EQ(beyond[0] + beyond[1], 0) << "no inputs are known from GetKnownSteps on";
    // The game needs no more saved states than the session says.
    for (const Side* side : {&host, &guest}) {
        EXPECT_LE(side->game.deepest, static_cast<Uint32>(side->session.GetStatesToKeep()));
    }
}

TEST(NetSessionTest, BothSidesPlayTheSameMatchDirectlyAndThroughAnImpairedNetwork) {
    const struct {
        const char* what;
        bool lockstep;
        bool relay;
        test::UdpRelay::Impairment impairment;
    } cases[] = {
        {"rollback, loopback", false, false, {}},
        {"lockstep, loopback", true, false, {}},
        {"rollback, 30 ms each way, jitter, loss, duplicates", false, true, {30, 20, 5, 5, 7}},
        {"lockstep, 30 ms each way, jitter, loss, duplicates", true, true, {30, 20, 5, 5, 8}},
    };
    int offset = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Side host(TestConfig(c.lockstep), 11);
        Side guest(TestConfig(c.lockstep), 12);
        const Uint16 port = TestPort(offset++);
        test::UdpRelay relay;
        Uint16 joinPort = port;
        if (c.relay) {
            std::string error;
            ASSERT_TRUE(relay.Open(0, port, c.impairment, &error)) << error;
            joinPort = relay.GetPort();
        }
        ASSERT_TRUE(host.session.Host(port, testTime));
        ASSERT_TRUE(guest.session.Join("127.0.0.1", joinPort, testTime));
        const Uint32 steps = 200;
        ASSERT_TRUE(RunUntil(
            {&host, &guest}, [&] { return BothFinal(host, guest, steps); }, 2000,
            c.relay ? &relay : nullptr))
            << Why(host.session) << " / " << Why(guest.session);
        ExpectSameMatch(host, guest, steps);
        EXPECT_EQ(host.session.GetMalformedPackets() + guest.session.GetMalformedPackets(), 0u);
        for (const Side* side : {&host, &guest}) {
            for (const auto& step : side->game.sounds) {
                ASSERT_EQ(step.second, 1) << "the sound of step " << step.first;
            }
            if (c.lockstep) {
                EXPECT_EQ(side->game.replays, 0) << "lockstep never guesses";
            }
            // The figures count what the game was asked to do.
            EXPECT_EQ(side->session.GetStepsReplayed(), Uint64(side->game.replays));
            EXPECT_EQ(side->session.GetRewinds(), Uint64(side->game.loads));
        }
        if (c.relay) {
            EXPECT_GT(relay.GetLost(), 0u);
            EXPECT_GT(relay.GetDuplicated(), 0u);
            if (!c.lockstep) {
                EXPECT_GT(host.game.replays + guest.game.replays, 0)
                    << "late inputs with keys that change must have been guessed wrong";
            }
        }
    }
}

// Host and guest connected and playing on port.
void StartMatch(Side& host, Side& guest, Uint16 port) {
    ASSERT_TRUE(host.session.Host(port, testTime));
    ASSERT_TRUE(guest.session.Join("localhost", port, testTime));
    ASSERT_TRUE(RunUntil(
        {&host, &guest}, [&] { return BothFinal(host, guest, 10); }, 500));
}

// The host turns away only the machine that differs, and waits on for one
// that plays the same game.
TEST(NetSessionTest, ADifferentVersionIsRefusedWhileTheHostWaitsOnForTheRightPlayer) {
    const struct {
        const char* what;
        Uint16 protocol;
        const char* version;
    } cases[] = {{"game version", 3, "1.3"}, {"protocol", 4, "1.2"}};
    int offset = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        NetSession::Config other = TestConfig(false);
        other.protocol = c.protocol;
        other.gameVersion = c.version;
        Side host(TestConfig(false), 1);
        Side guest(other, 2);
        const Uint16 port = TestPort(offset++);
        ASSERT_TRUE(host.session.Host(port, testTime));
        ASSERT_TRUE(guest.session.Join("127.0.0.1", port, testTime));
        ASSERT_TRUE(RunUntil(
            {&host, &guest}, [&] { return guest.session.GetPhase() == NetSession::ENDED; }, 500));
        EXPECT_EQ(guest.session.GetEnding(), NetSession::VERSION_MISMATCH);
        EXPECT_EQ(guest.session.GetPeerProtocol(), 3);
        EXPECT_EQ(guest.session.GetPeerGameVersion(), "1.2");
        EXPECT_EQ(host.session.GetPhase(), NetSession::WAITING) << Why(host.session);
        EXPECT_EQ(host.session.GetPeerProtocol(), c.protocol);
        EXPECT_EQ(host.session.GetPeerGameVersion(), c.version);
        EXPECT_NE(log.Text().find("A machine with game version " + std::string(c.version) +
                                  " and protocol " + std::to_string(c.protocol) +
                                  " tried to join and was turned away!\n"),
                  std::string::npos)
            << log.Text();
        EXPECT_EQ(host.game.played + guest.game.played, 0);

        Side right(TestConfig(false), 3);
        ASSERT_TRUE(right.session.Join("127.0.0.1", port, testTime));
        ASSERT_TRUE(RunUntil(
            {&host, &guest, &right}, [&] { return BothFinal(host, right, 30); }, 500))
            << Why(host.session) << " / " << Why(right.session);
        ExpectSameMatch(host, right, 30);
        EXPECT_EQ(guest.session.GetEnding(), NetSession::VERSION_MISMATCH);
    }
}

// A joining side that nobody answers counts its tries, and keeps trying
// until a host is there.
TEST(NetSessionTest, TriesNobodyAnswersAreCountedAndTheJoiningSideKeepsTrying) {
    Side host(TestConfig(false), 1);
    Side guest(TestConfig(false), 2);
    const Uint16 port = TestPort(2);
    ASSERT_TRUE(guest.session.Join("127.0.0.1", port, testTime));
    EXPECT_EQ(guest.session.GetUnansweredTries(), 0u);
    // Each try waits 2 s of ENet's real time: frames paced in real time.
    const Uint32 start = SDL_GetTicks();
    while (guest.session.GetUnansweredTries() < 2 && SDL_GetTicks() - start < 20000) {
        testTime += FRAME;
        guest.Frame(testTime);
        SDL_Delay(FRAME);
    }
    ASSERT_GE(guest.session.GetUnansweredTries(), 2u);
    EXPECT_EQ(guest.session.GetPhase(), NetSession::WAITING);
    EXPECT_GE(SDL_GetTicks() - start, 4000u) << "two tries of 2 s each";

    ASSERT_TRUE(host.session.Host(port, testTime));
    const Uint32 hosted = SDL_GetTicks();
    while (!BothFinal(host, guest, 10) && SDL_GetTicks() - hosted < 20000) {
        testTime += FRAME;
        host.Frame(testTime);
        guest.Frame(testTime);
        SDL_Delay(FRAME);
    }
    ASSERT_TRUE(BothFinal(host, guest, 10)) << Why(host.session) << " / " << Why(guest.session);
    ExpectSameMatch(host, guest, 10);
    EXPECT_EQ(guest.session.GetUnansweredTries(), 0u);
}

// ENet reaches IPv4 only: an IPv6 address ends the joining side at once
// with a reason of its own, not as an unknown machine.
TEST(NetSessionTest, JoiningAnIpv6AddressEndsWithItsOwnReason) {
    for (const char* address : {"::1", "fe80::1%lo", "2001:db8::7"}) {
        SCOPED_TRACE(address);
        NetSession guest(TestConfig(false));
        EXPECT_FALSE(guest.Join(address, TestPort(3), testTime));
        EXPECT_EQ(guest.GetEnding(), NetSession::NO_NETWORK);
        EXPECT_EQ(guest.GetNetworkFailure(), NetSession::NO_IPV6);
    }
}

TEST(NetSessionTest, AThirdMachineIsTurnedAwayAndTheMatchGoesOn) {
    Side host(TestConfig(false), 1);
    Side guest(TestConfig(false), 2);
    Side third(TestConfig(false), 3);
    const Uint16 port = TestPort(0);
    StartMatch(host, guest, port);
    ASSERT_TRUE(third.session.Join("127.0.0.1", port, testTime));
    ASSERT_TRUE(RunUntil(
        {&host, &guest, &third}, [&] { return third.session.GetPhase() == NetSession::ENDED; },
        500));
    EXPECT_EQ(third.session.GetEnding(), NetSession::MATCH_FULL);
    EXPECT_EQ(third.session.GetLocalSide(), 1);
    const Uint32 steps = host.session.GetFinalSteps() + 20;
    ASSERT_TRUE(RunUntil(
        {&host, &guest}, [&] { return BothFinal(host, guest, steps); }, 500));
    ExpectSameMatch(host, guest, steps);
}

// The other side's silence counts from its HELLO: a player who joins long
// after the host began waiting plays, and is not taken as gone at once.
TEST(NetSessionTest, APlayerWhoJoinsLongAfterTheHostBeganWaitingPlays) {
    Side host(TestConfig(false), 4);
    Side guest(TestConfig(false), 5);
    const Uint16 port = TestPort(0);
    ASSERT_TRUE(host.session.Host(port, testTime));
    const Uint32 joinAt = testTime + SILENCE_LIMIT * 2;
    ASSERT_TRUE(RunUntil(
        {&host}, [&] { return static_cast<Sint32>(testTime - joinAt) >= 0; },
        static_cast<int>(SILENCE_LIMIT * 2 / FRAME + 1)));
    ASSERT_EQ(host.session.GetPhase(), NetSession::WAITING);
    ASSERT_TRUE(guest.session.Join("127.0.0.1", port, testTime));
    ASSERT_TRUE(RunUntil(
        {&host, &guest}, [&] { return BothFinal(host, guest, 50); }, 1000))
        << Why(host.session) << " / " << Why(guest.session);
    ExpectSameMatch(host, guest, 50);
}

TEST(NetSessionTest, TheOtherSideLeavingOrFallingSilentEndsTheMatch) {
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "leaving");
        Side host(TestConfig(false), 1);
        auto guest = std::make_unique<Side>(TestConfig(false), 2);
        StartMatch(host, *guest, TestPort(silent ? 1 : 0));
        // Gone for good, or still there but never heard of again.
        if (!silent) {
            guest.reset();
        }
        const Uint32 start = testTime;
        ASSERT_TRUE(RunUntil(
            {&host}, [&] { return host.session.GetPhase() == NetSession::ENDED; },
            SILENCE_LIMIT / FRAME + 350));
        EXPECT_EQ(host.session.GetEnding(), NetSession::PEER_LEFT);
        EXPECT_EQ(host.session.GetLocalSide(), 0);
        if (!silent) {
            EXPECT_LT(testTime - start, 1000u) << "a goodbye needs no time-out";
        }
    }
}

TEST(NetSessionTest, TheHostDropsGarbageAndStillTakesARealPlayer) {
    // The engine logs without a framework too.
    test::LogCapture log;
    Side host(TestConfig(false), 1);
    const Uint16 port = TestPort(0);
    ASSERT_TRUE(host.session.Host(port, testTime));

    // A machine that speaks ENet but not our packets.
    ASSERT_EQ(enet_initialize(), 0);
    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = port;
    ENetPeer* peer = enet_host_connect(client, &address, 2, 0);
    bool connected = false;
    ASSERT_TRUE(RunUntil(
        {&host},
        [&] {
            ENetEvent event;
            while (enet_host_service(client, &event, 0) > 0) {
                connected |= event.type == ENET_EVENT_TYPE_CONNECT;
            }
            return connected;
        },
        300));
    const std::vector<std::vector<Uint8>> garbage = {
        {0xFF}, {1, 0, 0, 3, 200, 'x'}, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, std::vector<Uint8>(600, 5)};
    for (const auto& bytes : garbage) {
        for (int channel = 0; channel < 2; ++channel) {
            enet_peer_send(
                peer, static_cast<enet_uint8>(channel),
                enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
        }
    }
    enet_host_flush(client);
    ASSERT_TRUE(RunUntil(
        {&host}, [&] { return host.session.GetMalformedPackets() >= 8; }, 300));
    EXPECT_EQ(host.session.GetPhase(), NetSession::WAITING);
    EXPECT_EQ(
        log.Text().find("Dropped a malformed network packet of 1 bytes!\n") != std::string::npos,
        true)
        << log.Text();

    Side guest(TestConfig(false), 2);
    ASSERT_TRUE(guest.session.Join("127.0.0.1", port, testTime));
    ASSERT_TRUE(RunUntil(
        {&host, &guest}, [&] { return BothFinal(host, guest, 30); }, 500));
    ExpectSameMatch(host, guest, 30);
    enet_host_destroy(client);
    enet_deinitialize();
}

TEST(NetSessionTest, MatchesThatDifferEndOnBothSidesAtTheFirstComparedStepAfter) {
    Side host(TestConfig(false), 1);
    Side guest(TestConfig(false), 2);
    // The guest's game goes its own way from step 60 on: the state at the
    // start of step 61 differs, and 75 is the first compared step after it.
    guest.game.breakFrom = 60;
    ASSERT_TRUE(host.session.Host(TestPort(0), testTime));
    ASSERT_TRUE(guest.session.Join("127.0.0.1", TestPort(0), testTime));
    ASSERT_TRUE(RunUntil(
        {&host, &guest},
        [&] {
            return host.session.GetPhase() == NetSession::ENDED &&
                   guest.session.GetPhase() == NetSession::ENDED;
        },
        1000));
    for (const Side* side : {&host, &guest}) {
        EXPECT_EQ(side->session.GetEnding(), NetSession::DIVERGED);
        EXPECT_EQ(side->session.GetDivergedStep(), 75u);
    }
}

}  // namespace
