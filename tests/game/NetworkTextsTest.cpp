// What the screen and the log say about a network match, word for word (the
// whole-program tests wait for some of these lines), from real sessions on
// 127.0.0.1 brought to each phase and ending.
#include "NetworkTexts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#ifdef QUELLOR_SERVER_PROGRAM
#include "ServerProcess.h"
#endif
#include "SystemCalls.h"

namespace {

// A port of this process's own for each session pair.
Uint16 TestPort(int offset) {
    // The process id picks a block of four ports, so the offset has to stay from 0 to 3: process
    // 8001 gives 8001 % 8000 = 1 and the ports 20004 to 20007. An offset of 4 would land on the
    // first port of the next id's block. The highest result, 20000 + 7999 * 4 + 3 = 51999, still
    // fits a Uint16. Two processes whose ids lie 8000 apart get the same ports.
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
    // The step is ignored and nothing here changes, so one object can stand for the game on both
    // sides of a match that must stay in agreement.
    Uint64 GetSavedHash(Uint32) const override { return hash; }

private:
    Uint64 hash;
};

// Sets just the two fields that decide whether two sides fit together; the rest keep the defaults
// of NetSession::Config.
NetSession::Config Config(const std::string& version, Uint16 protocol) {
    NetSession::Config config;
    config.gameVersion = version;
    config.protocol = protocol;
    return config;
}

// Frames of 40 ms on a clock of the test's own for the sessions with their
// games, until done or 500 frames; false when the frames ran out.
Uint32 now = 1000;
// Checks the condition before each frame, so a condition that already holds costs no frame and
// leaves the clock alone. The limit of 500 frames is 20 seconds on the test's clock but may be
// little more than half a second of real time, so a wait that hangs on real time needs a loop of
// its own. Every session that has to answer must be among the sides, as the others stand still.
bool RunUntil(const std::vector<std::pair<NetSession*, NetGame*>>& sides,
              const std::function<bool()>& done) {
    for (int frame = 0; frame < 500; ++frame) {
        if (done()) {
            return true;
        }
        // Moved on once per frame, before the sides run, so that they all see the same time. The
        // clock is shared by the tests of this file and is not set back between them.
        now += 40;
        for (const auto& side : sides) {
            side.first->RunFrame(0, now, side.second);
        }
        // The packets travel between real sockets, so some real time has to pass between frames
        // whatever the test's clock says.
        SDL_Delay(1);
    }
    // Looks once more, since the 500th frame may have been the one that fulfilled the condition.
    return done();
}

// The version and protocol are fixed to those of Config("1.2", 3). A session set up with others
// has to call NetworkMessage itself, as the test of different versions does. An empty joinHost
// goes with the side that hosts.
std::string Says(const NetSession& session, const std::string& joinHost, Uint16 port) {
    return NetworkMessage(session, joinHost, port, "1.2", 3);
}

TEST(NetworkTextsTest, WaitingConnectingAPortTakenAndTheHostLeavingAreWorded) {
    const Uint16 port = TestPort(0);
    // Held by pointer so that the test can destroy the session midway, which is how the host
    // leaves.
    auto host = std::make_unique<NetSession>(Config("1.2", 3));
    ASSERT_TRUE(host->Host(port, now));
    EXPECT_EQ(Says(*host, "", port),
              "Waiting for the other player on UDP port " + std::to_string(port) + "...");

    NetSession second(Config("1.2", 3));
    // The first session still holds the port, so Host fails at once, and the ending and its cause
    // can be read without running a frame.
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
    // Both sides share one game and so report equal hashes: the match cannot end by a divergence
    // here.
    ASSERT_TRUE(RunUntil({{host.get(), &game}, {&guest, &game}}, [&] {
        return host->GetPhase() == NetSession::PLAYING && guest.GetPhase() == NetSession::PLAYING;
    }));
    EXPECT_EQ(Says(*host, "", port), "") << "nothing to say while the match is played";

    host.reset();
    // The host no longer exists, so the guest runs alone until it notices.
    ASSERT_TRUE(RunUntil({{&guest, &game}}, [&] { return guest.GetPhase() == NetSession::ENDED; }));
    EXPECT_EQ(Says(guest, "127.0.0.1", port), "Player 1 has left the game.");
}

TEST(NetworkTextsTest, ADifferentVersionIsNamedOnTheJoiningSideWhileTheHostWaitsOn) {
    const Uint16 port = TestPort(1);
    NetSession host(Config("1.2", 3));
    NetSession guest(Config("1.3", 4));
    HashOnly game(1);
    ASSERT_TRUE(host.Host(port, now));
    ASSERT_TRUE(guest.Join("127.0.0.1", port, now));
    // Waits for the guest's ending alone; the host is expected to be waiting still, as if nobody
    // had come.
    ASSERT_TRUE(RunUntil({{&host, &game}, {&guest, &game}},
                         [&] { return guest.GetPhase() == NetSession::ENDED; }));
    EXPECT_EQ(NetworkMessage(host, "", port, "1.2", 3),
              "Waiting for the other player on UDP port " + std::to_string(port) + "...");
    // Each side passes its own version and protocol; the guest's text must also name the host's,
    // which it can know only from the exchange between the two.
    EXPECT_EQ(NetworkMessage(guest, "127.0.0.1", port, "1.3", 4),
              "The two sides cannot play together: this side runs game version 1.3 with protocol "
              "4, the other side game version 1.2 with protocol 3.");
}

// After two tries nobody answered (about 5 s), the joining side says so and
// what to check; ENet waits for an answer in real time.
TEST(NetworkTextsTest, AHostThatNeverAnswersIsNamedWithWhatToCheck) {
    const Uint16 port = TestPort(3);
    NetSession guest(Config("1.2", 3));
    HashOnly game(1);
    ASSERT_TRUE(guest.Join("127.0.0.1", port, now));
    const std::string at = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(Says(guest, "127.0.0.1", port), "Connecting to " + at + "...");
    const Uint32 start = SDL_GetTicks();
    // Measured on the real clock, with 20 seconds as the limit. RunUntil would not do: its 500
    // frames with a delay of 1 ms each could be over long before the two tries are. The unsigned
    // subtraction gives the right span even if the tick counter wraps.
    while (guest.GetUnansweredTries() < UNANSWERED_TRIES_TOLD && SDL_GetTicks() - start < 20000) {
        now += 40;
        guest.RunFrame(0, now, &game);
        SDL_Delay(20);
    }
    EXPECT_EQ(Says(guest, "127.0.0.1", port),
              "Nobody answers at " + at +
                  ". Check the address, that the other player has started \"quellor --host\", "
                  "and that UDP port " +
                  std::to_string(port) +
                  " is open on his router (forwarded to his machine). Still trying...");
}

TEST(NetworkTextsTest, AnIpv6AddressIsRefusedInPlainWords) {
    NetSession guest(Config("1.2", 3));
    // Join itself refuses the address, so the wording is there without a single frame.
    EXPECT_FALSE(guest.Join("::1", 4000, now));
    EXPECT_EQ(Says(guest, "::1", 4000),
              "Cannot join ::1: network play over IPv6 is not supported yet, join the other "
              "machine's IPv4 address instead!");
}

TEST(NetworkTextsTest, TheHostsInvitationThePlayersAndTheFiguresAreWorded) {
    const struct {
        std::vector<std::string> addresses;
        const char* text;
    } invitations[] = {
        {{"192.168.1.20"}, "Tell the other player: quellor --join 192.168.1.20:24610"},
        {{"192.168.1.20", "10.0.0.5", "172.16.0.9"},
         "Tell the other player: quellor --join 192.168.1.20:24610 (or 10.0.0.5:24610, "
         "172.16.0.9:24610)"},
        {{},
         "Tell the other player: quellor --join ADDRESS:24610, with this machine's address for "
         "ADDRESS"},
    };
    // The three cases are one address, several, and none: the first address goes into the command,
    // further ones follow in brackets, and without one the word ADDRESS takes its place.
    for (const auto& c : invitations) {
        EXPECT_EQ(InvitationText(c.addresses, 24610), c.text);
    }
    // Players are counted from 0 in the code and from 1 in the text.
    EXPECT_EQ(OwnPlayerText(0), "You are player 1 (left).");
    EXPECT_EQ(OwnPlayerText(1), "You are player 2 (right).");
    EXPECT_EQ(NetworkFiguresText(23, 4, 12), "Round trip 23 ms, 4 frames stalled, 12 rewinds");
}

TEST(NetworkTextsTest, AFullMatchALeaverAndADivergenceAreWorded) {
    const Uint16 port = TestPort(2);
    const std::string at = "127.0.0.1:" + std::to_string(port);
    NetSession host(Config("1.2", 3));
    auto guest = std::make_unique<NetSession>(Config("1.2", 3));
    HashOnly game(1);
    ASSERT_TRUE(host.Host(port, now));
    ASSERT_TRUE(guest->Join("127.0.0.1", port, now));
    // Waits until both sides are past step 5, so that the third player meets a match that is
    // really under way.
    ASSERT_TRUE(RunUntil({{&host, &game}, {guest.get(), &game}},
                         [&] { return host.GetNextStep() > 5 && guest->GetNextStep() > 5; }));

    NetSession third(Config("1.2", 3));
    ASSERT_TRUE(third.Join("127.0.0.1", port, now));
    // The host has to run too, or nobody would turn the third player away.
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
    // The first host still holds its own port, so this pair needs another.
    ASSERT_TRUE(other.Host(TestPort(3), now));
    ASSERT_TRUE(joiner.Join("127.0.0.1", TestPort(3), now));
    ASSERT_TRUE(RunUntil({{&other, &its}, {&joiner, &own}}, [&] {
        return other.GetPhase() == NetSession::ENDED && joiner.GetPhase() == NetSession::ENDED;
    }));
    // Both machines must report the same step, whichever side they are on; the address is passed
    // for the joining one alone.
    for (const NetSession* side : {&other, &joiner}) {
        EXPECT_EQ(Says(*side, side == &joiner ? "127.0.0.1" : "", TestPort(3)),
                  "The two machines no longer play the same match: their states differ at step "
                  "0.");
    }
}

#ifdef QUELLOR_SERVER_PROGRAM
std::string RoomSays(const NetSession& session, Uint16 serverPort) {
    return RoomMessage(session, "127.0.0.1", serverPort, "1.2", 3);
}

TEST(NetworkTextsTest, ARoomsStagesItsCodeItsPathAndItsEndingsAreWorded) {
    test::ServerProcess server;
    // The limit of two rooms matters further down: the match takes one, the waiting session the
    // other, and the next request for a room finds the server full.
    ASSERT_TRUE(server.Start(QUELLOR_SERVER_PROGRAM, {"--max-rooms", "2"}, 10000));
    const std::string at = "127.0.0.1:" + std::to_string(server.Port());
    HashOnly game(1);
    NetSession creator(Config("1.2", 3));
    ASSERT_TRUE(creator.CreateRoom("127.0.0.1", server.Port(), now));
    EXPECT_EQ(RoomSays(creator, server.Port()), "Reaching the server...");
    EXPECT_EQ(PathText(creator), "");
    // The code comes from the server, so it exists only after some frames; the joiner cannot be
    // started before.
    ASSERT_TRUE(RunUntil({{&creator, &game}}, [&] { return !creator.GetRoomCode().empty(); }));
    const std::string code = creator.GetRoomCode();
    EXPECT_EQ(RoomSays(creator, server.Port()),
              "Room code: " + code + "\nTell the other player to start: quellor --online " + code +
                  "\nWaiting for the other player...");

    NetSession joiner(Config("1.2", 3));
    ASSERT_TRUE(joiner.JoinRoom("127.0.0.1", server.Port(), code, now));
    EXPECT_EQ(RoomSays(joiner, server.Port()), "Reaching the server...");
    ASSERT_TRUE(RunUntil({{&creator, &game}, {&joiner, &game}}, [&] {
        return creator.GetPhase() == NetSession::PLAYING &&
               joiner.GetPhase() == NetSession::PLAYING;
    }));
    EXPECT_EQ(RoomSays(joiner, server.Port()), "") << "nothing to say while the match is played";
    EXPECT_EQ(PathText(joiner), "Direct");

    // Each way a room fails before its match, as the screen words it; the
    // server has room for one more room, which waiting takes.
    NetSession waiting(Config("1.2", 3));
    ASSERT_TRUE(waiting.CreateRoom("127.0.0.1", server.Port(), now));
    // The match's two sides keep running here, so that their match goes on while the second room
    // is opened.
    ASSERT_TRUE(RunUntil({{&creator, &game}, {&joiner, &game}, {&waiting, &game}},
                         [&] { return !waiting.GetRoomCode().empty(); }));
    NetSession wrong(Config("1.2", 3));
    NetSession third(Config("1.2", 3));
    NetSession second(Config("1.2", 3));
    NetSession other(Config("1.3", 4));
    NetSession silent(Config("1.2", 3));
    // Picks a code that is certain to differ from that of the match's room, even if the server
    // happened to give out ZZZZZZ.
    const std::string otherCode = code == "ZZZZZZ" ? "YYYYYY" : "ZZZZZZ";
    ASSERT_TRUE(wrong.JoinRoom("127.0.0.1", server.Port(), otherCode, now));
    ASSERT_TRUE(third.JoinRoom("127.0.0.1", server.Port(), code, now));
    // Depends on the waiting session having its room already, as both places are then taken.
    ASSERT_TRUE(second.CreateRoom("127.0.0.1", server.Port(), now));
    ASSERT_TRUE(other.JoinRoom("127.0.0.1", server.Port(), waiting.GetRoomCode(), now));
    // Asks at a port other than the server's, where this test starts nothing.
    ASSERT_TRUE(silent.JoinRoom("127.0.0.1", TestPort(3), code, now));
    const std::vector<std::pair<NetSession*, std::string>> endings = {
        {&wrong, "There is no room " + otherCode +
                     " on the match server: check the code with the other player."},
        {&third, "The room " + code + " already has two players."},
        {&second, "The match server at " + at + " is busy: try again in a minute."},
        {&other,
         "The room's creator runs another version of the game than this one (game "
         "version 1.2 with protocol 3)."},
        {&silent, "The match server at 127.0.0.1:" + std::to_string(TestPort(3)) +
                      " does not answer: check the address, or start one with quellor-server."},
    };
    // The match stays among the sides while the five failing sessions run to their endings; the
    // waiting session runs no frames in this stretch.
    std::vector<std::pair<NetSession*, NetGame*>> sides = {{&creator, &game}, {&joiner, &game}};
    for (const auto& ending : endings) {
        sides.push_back({ending.first, &game});
    }
    ASSERT_TRUE(RunUntil(sides, [&] {
        for (const auto& ending : endings) {
            if (ending.first->GetPhase() != NetSession::ENDED) {
                return false;
            }
        }
        return true;
    }));
    for (const auto& ending : endings) {
        // The silent session was sent to another port than the rest, and its message names that
        // port.
        const Uint16 port = ending.first == &silent ? TestPort(3) : server.Port();
        EXPECT_EQ(RoomSays(*ending.first, port), ending.second);
    }

    server.Signal(SIGTERM);
    // The step reached at the shutdown is the mark for what follows: from step 200, say, the
    // creator must get to 251 or beyond.
    const Uint32 played = creator.GetNextStep();
    // Both conditions must hold at once: the waiting session has learned of the shutdown, and the
    // match has gone on by more than 50 steps after the signal.
    ASSERT_TRUE(RunUntil({{&creator, &game}, {&joiner, &game}, {&waiting, &game}}, [&] {
        return waiting.GetPhase() == NetSession::ENDED && creator.GetNextStep() > played + 50;
    }));
    EXPECT_EQ(RoomSays(waiting, server.Port()), "The match server at " + at + " is shutting down.");
    EXPECT_EQ(creator.GetPhase(), NetSession::PLAYING) << "a direct match needs no server";
}
#endif

}  // namespace
