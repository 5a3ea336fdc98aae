// The match server's rooms without sockets: RoomServer on a link that
// records what it would send. Every request fed in also checks that the
// answers to its sender are no larger than it (no amplification).
#include "RoomServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<Uint8>;

// Stands in for the network: it keeps what the server sends and which players it drops, and does
// nothing else. A drop here does not lead to Disconnected, so a test must make that call itself.
class RecordingLink : public ServerLink {
public:
    // Owns a copy of the bytes, since the pointer given to Send need not outlive the call.
    struct Sent {
        int player;
        Bytes bytes;
        bool reliable;
    };
    void Send(int player, const Uint8* data, size_t size, bool reliable) override {
        sent.push_back({player, Bytes(data, data + size), reliable});
    }
    // Recorded twice: in sent, for Inbox to read, and in counted, where it waits until DeliverAll
    // reports it gone. Until then the server must treat these bytes as still queued.
    void SendCounted(int player, const Uint8* data, size_t size) override {
        sent.push_back({player, Bytes(data, data + size), true});
        counted.push_back({player, size});
    }
    // A set, so dropping a player twice looks the same as dropping it once.
    void Drop(int player) override { dropped.insert(player); }
    // Tells server that every counted packet towards player has gone.
    void DeliverAll(RoomServer* server, int player) {
        // Entries for other players are put aside and kept in order, so one watcher can be served
        // while another stays stalled.
        std::vector<std::pair<int, size_t>> kept;
        for (const auto& c : counted) {
            if (c.first == player) {
                server->Delivered(c.first, c.second);
            } else {
                kept.push_back(c);
            }
        }
        counted = kept;
    }

    std::vector<Sent> sent;
    std::vector<std::pair<int, size_t>> counted;
    std::set<int> dropped;
};

// Codes in order: 222222, 222223, ...
Uint32 nextCode = 0;
// Each draw is one more than the last, so the rooms of a test get 222222, 222223 and 222224 in
// order of creation. The fixture sets the counter back to 0, without which the codes would depend
// on the tests run before.
bool CountingRandom(void* buffer, size_t size) {
    if (size != sizeof(Uint32)) {
        return false;
    }
    std::memcpy(buffer, &nextCode, sizeof(nextCode));
    ++nextCode;
    return true;
}

// The public addresses the server sees its connections come from. The per-address limits go by
// these, so tests pick a different home when they want a fresh allowance.
const Uint32 HOME_A = 0x0A000001;  // 10.0.0.1
const Uint32 HOME_B = 0x0A000002;
const Uint32 HOME_C = 0x0A000003;
// Addresses inside the home networks, which the players report themselves in CREATE and JOIN.
const RoomPacket::Candidate LAN_A = {0xC0A80102, 24610};  // 192.168.1.2
const RoomPacket::Candidate LAN_B1 = {0xC0A80103, 24610};
const RoomPacket::Candidate LAN_B2 = {0xAC100009, 24620};  // 172.16.0.9

// Small limits that a few packets can reach; the numbers in the tests below are worked out from
// them. Limits not set here, such as waitForJoinMs, lobbyIdleMs and pairedSilenceMs, keep their
// defaults, and the tests read those through this function.
ServerLimits TestLimits() {
    ServerLimits limits;
    limits.maxRooms = 3;
    limits.maxConnections = 12;
    limits.createBurst = 2;
    limits.createPerSecond = 0.1;
    limits.joinBurst = 4;
    limits.joinPerSecond = 0.1;
    limits.relayBytesPerSecond = 1000;
    limits.relayBurstBytes = 1000;
    limits.maxQueuedRelayBytes = 600;
    limits.maxMalformed = 3;
    limits.summaryEveryMs = 10000;
    limits.maxWatchersPerRoom = 4;
    limits.maxStoredSteps = 300;
    limits.watcherStallMs = 5000;
    return limits;
}

// Runs a real RoomServer against the recording link, with a clock moved by hand and a log kept in
// memory. Members are built in the order they are declared, so logText, logSize, log, stats and
// link must stay ahead of server, which takes pointers to link and stats.
class RoomServerTest : public ::testing::Test {
protected:
    RoomServerTest()
        : log(open_memstream(&logText, &logSize)),
          stats(log),
          server(TestLimits(), &link, &stats, CountingRandom) {
        nextCode = 0;
    }
    ~RoomServerTest() override {
        // Closing comes first: the stream may still write to its buffer until then, and the buffer
        // is left to the caller to free.
        std::fclose(log);
        std::free(logText);
    }

    std::string Log() {
        // The stream brings logText and logSize up to date only on a flush or close; without this
        // the string could be stale or null.
        std::fflush(log);
        return std::string(logText, logSize);
    }

    // Feeds bytes from player; checks what went back to it is no larger.
    int Feed(int player, const Bytes& bytes) {
        // Only packets added by this call are measured, and only those going back to player. Each
        // is compared on its own with the request. The result is the slot the bytes should be
        // relayed to, or -1 when there is nothing to relay.
        const size_t before = link.sent.size();
        const int target = server.Received(player, bytes.data(), bytes.size(), now);
        for (size_t i = before; i < link.sent.size(); ++i) {
            if (link.sent[i].player == player) {
                EXPECT_LE(link.sent[i].bytes.size(), bytes.size()) << "an answer larger than asked";
            }
        }
        return target;
    }
    int Feed(int player, const RoomPacket& packet) {
        Uint8 buffer[RoomPacket::MAX_SIZE];
        const size_t size = packet.Encode(buffer, sizeof(buffer));
        // Encode gives 0 for a packet it cannot write, which would otherwise reach the server as
        // an empty, malformed one.
        EXPECT_GT(size, 0u);
        return Feed(player, Bytes(buffer, buffer + size));
    }

    // Builds CREATE, JOIN or WATCH. The defaults, protocol 1 and version "1.2", match between
    // creator and joiner, so a test changes just the field it wants refused.
    static RoomPacket Request(RoomPacket::Kind kind, const char* code = nullptr,
                              std::vector<RoomPacket::Candidate> locals = {}, Uint16 protocol = 1,
                              const char* version = "1.2") {
        RoomPacket packet;
        packet.kind = kind;
        packet.protocol = protocol;
        EXPECT_TRUE(packet.SetGameVersion(version));
        if (code != nullptr) {
            EXPECT_TRUE(packet.SetCode(code));
        }
        packet.candidateCount = static_cast<int>(locals.size());
        std::copy(locals.begin(), locals.end(), packet.candidates);
        return packet;
    }
    static RoomPacket Empty(RoomPacket::Kind kind) {
        RoomPacket packet;
        packet.kind = kind;
        return packet;
    }
    // The size is that of the whole packet, kind byte included, and must be at least 1. Budgets
    // and queues count this whole size.
    static Bytes Relay(size_t size) {
        Bytes bytes(size, 0x44);
        bytes[0] = RoomPacket::RELAY;
        return bytes;
    }

    // The packets sent to player since the last call (or the start).
    std::vector<RoomPacket> Inbox(int player) {
        // Reads everything recorded and splits it: packets to player are returned, the rest go
        // back into sent in their old order. Each look therefore empties one player's box and
        // leaves the others'. Every packet passed over must decode and be reliable; relayed match
        // packets do not show up here, as Received only names their target.
        std::vector<RoomPacket> inbox;
        for (; read < link.sent.size(); ++read) {
            const RecordingLink::Sent& sent = link.sent[read];
            RoomPacket packet;
            EXPECT_TRUE(RoomPacket::Decode(sent.bytes.data(), sent.bytes.size(), &packet));
            EXPECT_TRUE(sent.reliable);
            if (sent.player == player) {
                inbox.push_back(packet);
            } else {
                others.push_back(sent);
            }
        }
        // What others got stays for their own call.
        link.sent.erase(link.sent.begin(), link.sent.end());
        link.sent.insert(link.sent.end(), others.begin(), others.end());
        others.clear();
        // The list now holds only packets put back, so the next look has to start from its
        // beginning.
        read = 0;
        return inbox;
    }
    // The single packet player got since the last look.
    RoomPacket Only(int player) {
        const std::vector<RoomPacket> inbox = Inbox(player);
        EXPECT_EQ(inbox.size(), 1u) << "to player " << player;
        // With nothing received the check above has already failed the test; the empty packet just
        // lets the caller go on without reading past the end.
        return inbox.empty() ? Empty(RoomPacket::STOPPING) : inbox[0];
    }
    RoomPacket::Reason RefusalOf(int player) {
        // Takes the packet out of the box, so a following look sees only newer answers.
        const RoomPacket packet = Only(player);
        EXPECT_EQ(packet.kind, RoomPacket::REFUSED);
        return packet.reason;
    }

    // Player 0 (home A) creates a room, player 1 (home B) joins it.
    void Pair() {
        // The code is 222222 because this is the first room of the test. Both boxes are empty
        // afterwards, so tests can use Only straight away. A failed ASSERT here ends Pair, not the
        // test that called it.
        server.Connected(0, HOME_A, 5000, now);
        server.Connected(1, HOME_B, 6000, now);
        Feed(0, Request(RoomPacket::CREATE, nullptr, {LAN_A}));
        ASSERT_EQ(Only(0).kind, RoomPacket::CREATED);
        Feed(1, Request(RoomPacket::JOIN, "222222", {LAN_B1, LAN_B2}));
        ASSERT_EQ(Only(0).kind, RoomPacket::PEER);
        ASSERT_EQ(Only(1).kind, RoomPacket::PEER);
    }

    char* logText = nullptr;
    size_t logSize = 0;
    FILE* log;
    ServerStats stats;
    RecordingLink link;
    RoomServer server;
    // Time stands still unless a test moves it, so budgets refill and timeouts run out by exactly
    // the amounts added.
    Uint32 now = 1000;
    size_t read = 0;
    std::vector<RecordingLink::Sent> others;
};

// Each side gets the other's address as the server saw it first, then the local ones in the order
// reported. The joiner thus gets two candidates, home A and LAN_A, and the creator three: home B,
// LAN_B1 and LAN_B2.
TEST_F(RoomServerTest, PairsCreatorAndJoinerAndGivesEachTheOthersAddresses) {
    server.Connected(0, HOME_A, 5000, now);
    server.Connected(1, HOME_B, 6000, now);
    Feed(0, Request(RoomPacket::CREATE, nullptr, {LAN_A}));
    const RoomPacket created = Only(0);
    ASSERT_EQ(created.kind, RoomPacket::CREATED);
    EXPECT_STREQ(created.code, "222222");
    EXPECT_NE(Log().find("room 222222 opened"), std::string::npos);

    Feed(1, Request(RoomPacket::JOIN, "222222", {LAN_B1, LAN_B2}));
    const RoomPacket toJoiner = Only(1);
    ASSERT_EQ(toJoiner.kind, RoomPacket::PEER);
    ASSERT_EQ(toJoiner.candidateCount, 2);
    EXPECT_EQ(toJoiner.candidates[0].host, HOME_A);
    EXPECT_EQ(toJoiner.candidates[0].port, 5000);
    EXPECT_EQ(toJoiner.candidates[1].host, LAN_A.host);
    const RoomPacket toCreator = Only(0);
    ASSERT_EQ(toCreator.kind, RoomPacket::PEER);
    ASSERT_EQ(toCreator.candidateCount, 3);
    EXPECT_EQ(toCreator.candidates[0].host, HOME_B);
    EXPECT_EQ(toCreator.candidates[0].port, 6000);
    EXPECT_EQ(toCreator.candidates[1].host, LAN_B1.host);
    EXPECT_EQ(toCreator.candidates[2].host, LAN_B2.host);
    EXPECT_EQ(toCreator.candidates[2].port, LAN_B2.port);
    EXPECT_TRUE(link.dropped.empty());
}

// A refusal must leave both the joiner's connection and the creator's room as they were. Player
// 1's three refused joins and its good one make four, just within home B's joinBurst of 4; player
// 2 asks from home C, which has its own.
TEST_F(RoomServerTest, RefusesJoinsWithTheirReasonAndLetsTheJoinerTryAgain) {
    server.Connected(0, HOME_A, 5000, now);
    server.Connected(1, HOME_B, 6000, now);
    server.Connected(2, HOME_C, 7000, now);
    Feed(0, Request(RoomPacket::CREATE));
    ASSERT_EQ(Only(0).kind, RoomPacket::CREATED);
    const struct {
        const char* what;
        const char* code;
        Uint16 protocol;
        const char* version;
        RoomPacket::Reason reason;
    } cases[] = {
        {"no room of that code", "22222Z", 1, "1.2", RoomPacket::NO_SUCH_ROOM},
        {"another protocol", "222222", 2, "1.2", RoomPacket::VERSION},
        {"another version", "222222", 1, "1.2.1", RoomPacket::VERSION},
    };
    for (const auto& c : cases) {
        Feed(1, Request(RoomPacket::JOIN, c.code, {}, c.protocol, c.version));
        EXPECT_EQ(RefusalOf(1), c.reason) << c.what;
        // A refused join must send the creator nothing.
        EXPECT_TRUE(Inbox(0).empty()) << c.what << ": the creator waits on";
    }
    Feed(1, Request(RoomPacket::JOIN, "222222"));
    EXPECT_EQ(Only(1).kind, RoomPacket::PEER);
    EXPECT_EQ(Only(0).kind, RoomPacket::PEER);
    Feed(2, Request(RoomPacket::JOIN, "222222"));
    EXPECT_EQ(RefusalOf(2), RoomPacket::ROOM_FULL);
    EXPECT_TRUE(link.dropped.empty());
}

// Two limits are told apart by their reasons. Home A may create two rooms at once, so its third
// request is too many. Home B's room is the third of maxRooms 3, so home C is refused because the
// server is full, not because of its own rate.
TEST_F(RoomServerTest, LimitsRoomsAndRequestsPerAddress) {
    // Three players behind home A: two creations, then the rate limit.
    for (int player = 0; player < 3; ++player) {
        server.Connected(player, HOME_A, static_cast<Uint16>(5000 + player), now);
        Feed(player, Request(RoomPacket::CREATE));
    }
    EXPECT_EQ(Only(0).kind, RoomPacket::CREATED);
    EXPECT_EQ(Only(1).kind, RoomPacket::CREATED);
    EXPECT_EQ(RefusalOf(2), RoomPacket::TOO_MANY_REQUESTS);
    // Elsewhere, the last room, then none.
    server.Connected(3, HOME_B, 6000, now);
    server.Connected(4, HOME_C, 7000, now);
    Feed(3, Request(RoomPacket::CREATE));
    EXPECT_EQ(Only(3).kind, RoomPacket::CREATED);
    Feed(4, Request(RoomPacket::CREATE));
    EXPECT_EQ(RefusalOf(4), RoomPacket::SERVER_FULL);
    // A creator leaving closes its room and frees it.
    server.Disconnected(1, now);
    // The second room had code 222223 and no joiner. Its place is what lets player 4 create on the
    // next try.
    EXPECT_NE(Log().find("room 222223 closed (left): nobody joined"), std::string::npos);
    Feed(4, Request(RoomPacket::CREATE));
    EXPECT_EQ(Only(4).kind, RoomPacket::CREATED);

    // Code guessing from home B: four tries, then refused even with a right code.
    server.Connected(5, HOME_B, 6001, now);
    // Four wrong codes use up home B's joinBurst of 4.
    const char* guesses[] = {"ABCDEF", "ABCDEG", "ABCDEH", "ABCDEJ"};
    for (const char* guess : guesses) {
        Feed(5, Request(RoomPacket::JOIN, guess));
        EXPECT_EQ(RefusalOf(5), RoomPacket::NO_SUCH_ROOM) << guess;
    }
    // This code does exist, yet the answer must be the same as for a wrong one: someone out of
    // tries learns nothing about which rooms are open.
    Feed(5, Request(RoomPacket::JOIN, "222222"));
    EXPECT_EQ(RefusalOf(5), RoomPacket::TOO_MANY_REQUESTS);
    // 10 s at joinPerSecond 0.1 bring back exactly one try.
    now += 10000;
    Feed(5, Request(RoomPacket::JOIN, "222222"));
    EXPECT_EQ(Only(5).kind, RoomPacket::PEER) << "a try came back in 10 s";
}

// Follows one relayed match through the three things that can stop a packet: no relay asked for, a
// full queue towards the receiver, and a spent byte budget of the sender. Only the first counts as
// malformed.
TEST_F(RoomServerTest, RelaysOnlyWhenAskedAndWithinBudgetAndQueue) {
    Pair();
    EXPECT_EQ(Feed(0, Relay(139)), -1) << "no relay before it was asked for";
    EXPECT_EQ(stats.MalformedTotal(), 1u);

    Feed(1, Empty(RoomPacket::RELAY_ASK));
    EXPECT_EQ(Only(0).kind, RoomPacket::RELAYING);
    EXPECT_EQ(Only(1).kind, RoomPacket::RELAYING);
    // Either player may ask, and one ask serves both. The repeat must stay silent, or two players
    // asking together would each be told twice.
    Feed(0, Empty(RoomPacket::RELAY_ASK));
    EXPECT_TRUE(Inbox(0).empty()) << "asked twice, told once";
    EXPECT_TRUE(Inbox(1).empty());

    // Queue towards player 1: 600 bytes; player 0's budget: 1000 bytes.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Feed(0, Relay(139)), 1) << i;
    }
    // Four packets make 556 queued bytes; a fifth would make 695, over the 600 allowed. It must
    // not be charged to player 0's budget either, or the third packet of the next loop would
    // already be refused.
    EXPECT_EQ(Feed(0, Relay(139)), -1) << "the queue towards 1 is full";
    // Empties the queue towards player 1, so the next refusal can only come from the budget.
    server.Delivered(1, 4 * 139);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Feed(0, Relay(139)), 1) << i;
    }
    // Seven packets spent 973 of 1000 bytes, so 27 are left. The queue holds 417 and would still
    // have room for this one.
    EXPECT_EQ(Feed(0, Relay(139)), -1) << "player 0 spent its budget";
    EXPECT_EQ(Feed(1, Relay(139)), 0) << "player 1 has its own";
    now += 200;
    // 27 bytes left and 200 refilled make 227, enough for 139.
    EXPECT_EQ(Feed(0, Relay(139)), 1) << "200 ms brought 200 bytes";
    EXPECT_EQ(stats.MalformedTotal(), 1u) << "over budget is not malformed";

    // One player leaving ends the relayed match: the other is let go, and
    // the room closes with its count when both are gone.
    server.Disconnected(1, now);
    // The server only asks for player 0 to be dropped; its slot and the room last until
    // Disconnected is reported for it below.
    EXPECT_EQ(link.dropped, std::set<int>{0});
    EXPECT_EQ(Feed(0, Relay(10)), -1);
    now += 3000;
    server.Disconnected(0, now);
    // Nine packets got through, eight from player 0 and one from player 1: 9 * 139 = 1251. Refused
    // ones are not counted. The room lasted 3200 ms, logged as 3 s.
    EXPECT_NE(Log().find("room 222222 closed (left): relayed, 3 s, 1251 bytes relayed"),
              std::string::npos)
        << Log();
    EXPECT_EQ(server.OpenRooms(), 0);
}

// The count that ends a connection is kept for each player. Player 2 reaches maxMalformed 3 with
// its third packet; player 0 gets there with two bad packets from the table and a CREATE while
// already in a room. Together that makes the total of 6.
TEST_F(RoomServerTest, DropsMalformedAndOutOfPlacePacketsAndTooManyCloseTheConnection) {
    Pair();
    server.Connected(2, HOME_C, 7000, now);
    // Well formed, but a kind that only the server may send.
    const Bytes created = {RoomPacket::CREATED, '2', '2', '2', '2', '2', '2'};
    const struct {
        int player;
        Bytes bytes;
    } cases[] = {
        {2, {}},
        {2, {0xFF, 1, 2}},
        {2, {RoomPacket::STOPPING}},  // the third: player 2 is let go
        {0, created},
        {0, {RoomPacket::DIRECT, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Feed(c.player, c.bytes), -1);
    }
    Uint8 buffer[RoomPacket::MAX_SIZE];
    const size_t size = Request(RoomPacket::CREATE).Encode(buffer, sizeof(buffer));
    // Correctly encoded, so it is refused for its place and not its bytes. It is player 0's third
    // offence.
    EXPECT_EQ(Feed(0, Bytes(buffer, buffer + size)), -1) << "creating while in a room";
    EXPECT_EQ(stats.MalformedTotal(), 6u);
    EXPECT_EQ(link.dropped, (std::set<int>{0, 2}));
    Feed(2, Request(RoomPacket::CREATE));
    EXPECT_TRUE(Inbox(2).empty()) << "a player let go is not answered";
    // Player 0 being let go sends its partner nothing by itself.
    EXPECT_TRUE(Inbox(1).empty());
}

// Two timeouts apply here: lobbyIdleMs for a connection without a room, and waitForJoinMs for a
// room nobody joins. Player 0 outlives the first because it has a room.
TEST_F(RoomServerTest, ClosesForgottenRoomsAndIdleConnections) {
    server.Connected(0, HOME_A, 5000, now);
    Feed(0, Request(RoomPacket::CREATE));
    ASSERT_EQ(Only(0).kind, RoomPacket::CREATED);
    server.Connected(1, HOME_B, 6000, now);
    const Uint32 wait = TestLimits().waitForJoinMs;
    now += TestLimits().lobbyIdleMs;
    server.Tick(now);
    EXPECT_EQ(link.dropped, std::set<int>{1}) << "connected, no room, no request";
    // Set from the start time rather than added to, to land one millisecond before the limit. The
    // room must survive this tick and close on the next.
    now = 1000 + wait - 1;
    server.Tick(now);
    EXPECT_EQ(link.dropped.count(0), 0u);
    now += 1;
    server.Tick(now);
    EXPECT_EQ(link.dropped.count(0), 1u);
    EXPECT_NE(Log().find("room 222222 closed (nobody joined in time): nobody joined, 600 s"),
              std::string::npos);
    server.Connected(2, HOME_C, 7000, now);
    Feed(2, Request(RoomPacket::JOIN, "222222"));
    // Closing the room also released its code, so the joiner hears that there is none, not that it
    // is full.
    EXPECT_EQ(RefusalOf(2), RoomPacket::NO_SUCH_ROOM);
}

// Three pairs share one clock: one reports no path, one goes direct, one is relayed. A direct pair
// sends the server nothing during its match, so silence must not close its room; for the other two
// it means the match is over.
TEST_F(RoomServerTest, ClosesPairedRoomsThatFallSilentButNotDirectOnes) {
    Pair();  // 222222: no path reported
    server.Connected(2, HOME_A, 5001, now);
    server.Connected(3, HOME_C, 7000, now);
    Feed(2, Request(RoomPacket::CREATE));
    Feed(3, Request(RoomPacket::JOIN, "222223"));
    Feed(3, Empty(RoomPacket::DIRECT));  // 222223: direct
    server.Connected(4, HOME_B, 6001, now);
    server.Connected(5, HOME_C, 7001, now);
    Feed(4, Request(RoomPacket::CREATE));
    Feed(5, Request(RoomPacket::JOIN, "222224"));
    Feed(5, Empty(RoomPacket::RELAY_ASK));  // 222224: relayed, busy later
    const Uint32 silence = TestLimits().pairedSilenceMs;
    now += silence - 100;
    // This packet restarts the silence of room 222224 alone, 100 ms before room 222222 runs out.
    EXPECT_EQ(Feed(4, Relay(20)), 5);
    server.Tick(now);
    EXPECT_TRUE(link.dropped.empty());
    now += 100;
    server.Tick(now);
    EXPECT_EQ(link.dropped, (std::set<int>{0, 1})) << "only the room with no path";
    EXPECT_NE(Log().find("room 222222 closed (silent): paired"), std::string::npos) << Log();
    // 100 ms have passed since the relayed packet, and these make it exactly the full silence.
    now += silence - 100;
    server.Tick(now);
    EXPECT_EQ(link.dropped, (std::set<int>{0, 1, 4, 5})) << "the relay fell silent";
    EXPECT_NE(Log().find("room 222224 closed (silent): relayed"), std::string::npos) << Log();
    EXPECT_EQ(server.OpenRooms(), 1) << "the direct room stays while its players do";
}

// Player 5 never enters a room, yet it counts among the 6 players and is told of the stop like the
// rest.
TEST_F(RoomServerTest, CountsRoomsByPathAndTellsEveryoneWhenStopping) {
    Pair();  // room 222222, players 0 and 1: they go direct
    Feed(0, Empty(RoomPacket::DIRECT));
    server.Connected(2, HOME_A, 5001, now);
    server.Connected(3, HOME_C, 7000, now);
    Feed(2, Request(RoomPacket::CREATE));
    Feed(3, Request(RoomPacket::JOIN, "222223"));
    Feed(3, Empty(RoomPacket::RELAY_ASK));
    server.Connected(4, HOME_B, 6001, now);
    Feed(4, Request(RoomPacket::CREATE));
    server.Connected(5, HOME_C, 7001, now);

    const ServerStats::Now counts = server.Counts();
    EXPECT_EQ(counts.rooms, 3);
    EXPECT_EQ(counts.waiting, 1);
    EXPECT_EQ(counts.direct, 1);
    EXPECT_EQ(counts.relayed, 1);
    EXPECT_EQ(counts.players, 6);
    // A first tick at the starting time, so that the second one comes a whole summaryEveryMs of
    // 10000 later and the summary covers 10 s.
    server.Tick(now);
    now += TestLimits().summaryEveryMs;
    server.Tick(now);
    EXPECT_NE(Log().find("summary: 3 rooms (1 waiting, 1 direct, 1 relayed), 6 players; in 10 s: "
                         "2 pairs, 1 went direct, 1 relayed, 0 bytes relayed, 0 malformed"),
              std::string::npos)
        << Log();

    // Throws away the answers from setting up the rooms; Only would otherwise find more than one
    // packet for most players.
    link.sent.clear();
    server.Stop(now);
    for (int player = 0; player < 6; ++player) {
        EXPECT_EQ(Only(player).kind, RoomPacket::STOPPING) << player;
    }
    EXPECT_EQ(link.dropped.size(), 6u);
    EXPECT_EQ(server.OpenRooms(), 0);
    EXPECT_NE(Log().find("room 222223 closed (server stopping): relayed"), std::string::npos);
}

// Side 0's and side 1's inputs of step s in the watching tests.
Uint16 InputOf(Uint32 step, int side) {
    // Gives every step and side its own value, so a swapped side or shifted step shows. Step 3 is
    // 21 for side 0 and 21 + 16385 = 16406 for side 1. The steps used here stay near 400, so side
    // 0 stays below 3000 and never meets side 1's values.
    return static_cast<Uint16>(step * 7 + static_cast<Uint32>(side) * 0x4001);
}

// Adds what the watching tests share: handing over steps, asking to watch, and checking what a
// watcher received. The steps come from InputOf on both ends, so nothing has to be remembered
// between sending and checking.
class WatchTest : public RoomServerTest {
protected:
    // The creator (0) hands over the final steps first to first + count - 1.
    void Final(Uint32 first, int count, int from = 0) {
        // A single packet, so count must fit its steps array. Another sender than 0 is for showing
        // that its steps are refused.
        RoomPacket packet = Empty(RoomPacket::STEPS);
        packet.firstStep = first;
        packet.stepCount = count;
        for (int i = 0; i < count; ++i) {
            packet.steps[i][0] = InputOf(first + static_cast<Uint32>(i), 0);
            packet.steps[i][1] = InputOf(first + static_cast<Uint32>(i), 1);
        }
        Feed(from, packet);
    }
    void FinalUpTo(Uint32 end) {
        // Goes up from 0 without gaps, as the server takes a gap for misbehaviour. The last packet
        // carries the rest: for 320 steps, twelve of 25 and one of 20.
        for (Uint32 step = 0; step < end; step += 25) {
            Final(step, static_cast<int>(std::min<Uint32>(25, end - step)));
        }
    }
    // A WATCH from player, fed without the size check of requests: a
    // watcher's steps may be larger than its WATCH.
    void Watch(int player, const char* code = "222222", Uint16 protocol = 1) {
        const RoomPacket packet = Request(RoomPacket::WATCH, code, {}, protocol);
        Uint8 buffer[RoomPacket::MAX_SIZE];
        const size_t size = packet.Encode(buffer, sizeof(buffer));
        ASSERT_GT(size, 0u);
        server.Received(player, buffer, size, now);
    }
    // Appends the steps in inbox to got, checking they run on from it.
    static void Collect(const std::vector<RoomPacket>& inbox, std::vector<Uint32>* got) {
        // Other kinds, such as WATCHING and WATCHERS, are skipped. As got starts at step 0 and
        // grows by one a step, its size is the step that must come next; a repeat or a hole fails
        // there. The same got has to be passed for all of a watcher's inboxes.
        for (const RoomPacket& packet : inbox) {
            if (packet.kind != RoomPacket::STEPS) {
                continue;
            }
            EXPECT_EQ(packet.firstStep, got->size()) << "steps in order, none twice";
            for (int i = 0; i < packet.stepCount; ++i) {
                const Uint32 step = packet.firstStep + static_cast<Uint32>(i);
                EXPECT_EQ(packet.steps[i][0], InputOf(step, 0)) << "step " << step;
                EXPECT_EQ(packet.steps[i][1], InputOf(step, 1)) << "step " << step;
                got->push_back(step);
            }
        }
    }
    std::vector<RoomPacket::Kind> Kinds(const std::vector<RoomPacket>& inbox) {
        std::vector<RoomPacket::Kind> kinds;
        for (const RoomPacket& packet : inbox) {
            kinds.push_back(packet.kind);
        }
        return kinds;
    }
    Uint16 WatchersTold(int player) {
        // Also checks that the count was the only thing the player was sent since the last look.
        const RoomPacket packet = Only(player);
        EXPECT_EQ(packet.kind, RoomPacket::WATCHERS);
        return packet.watchers;
    }
};

// The watcher joins after 200 steps and must get them all without its queue passing
// maxQueuedRelayBytes. Sending goes on only when Delivered has made room and FeedWatchers is
// called, which is why the loop below does both each turn.
TEST_F(WatchTest, ALateWatcherGetsEveryStepFromZeroPacedByItsQueueThenTheLiveOnes) {
    Pair();
    FinalUpTo(200);
    server.Connected(2, HOME_C, 7000, now);
    Watch(2);
    std::vector<RoomPacket> inbox = Inbox(2);
    ASSERT_FALSE(inbox.empty());
    EXPECT_EQ(inbox[0].kind, RoomPacket::WATCHING);
    std::vector<Uint32> got;
    Collect(inbox, &got);
    // 600 queued bytes hold four full STEPS (134 bytes each): the rest waits.
    EXPECT_EQ(got.size(), 4u * RoomPacket::MAX_STEPS);
    // WatchersWaiting tells the caller that FeedWatchers still has steps to send, though right now
    // the queue leaves no room: a fifth full packet would make 670 bytes.
    EXPECT_TRUE(server.WatchersWaiting());
    server.FeedWatchers();
    EXPECT_TRUE(Inbox(2).empty()) << "nothing more before the queue empties";
    // The turn limit keeps a server that stops feeding from hanging the test.
    for (int turn = 0; turn < 10 && got.size() < 200; ++turn) {
        link.DeliverAll(&server, 2);
        server.FeedWatchers();
        Collect(Inbox(2), &got);
    }
    EXPECT_EQ(got.size(), 200u);
    EXPECT_FALSE(server.WatchersWaiting());

    // Caught up: new steps go on as they come; a creator's repeat of steps
    // already kept adds nothing.
    Final(190, 15);
    // Steps 190 to 204 came in, but 190 to 199 were already kept, so five new ones go out: 205 in
    // all. No FeedWatchers is needed for a watcher that has caught up.
    Collect(Inbox(2), &got);
    EXPECT_EQ(got.size(), 205u);
    EXPECT_EQ(WatchersTold(0), 1);
    EXPECT_EQ(WatchersTold(1), 1);
    EXPECT_TRUE(link.dropped.empty());
}

// Each watcher comes from its own address, so a limit by address cannot be mistaken for the room's
// own maxWatchersPerRoom of 4.
TEST_F(WatchTest, RefusesWatchersWithTheirReasonAndTakesNoMoreThanTheLimit) {
    Pair();
    for (int watcher = 2; watcher < 9; ++watcher) {
        server.Connected(watcher, HOME_C + static_cast<Uint32>(watcher), 7000, now);
    }
    Watch(2, "22222Z");
    EXPECT_EQ(RefusalOf(2), RoomPacket::NO_SUCH_ROOM);
    Watch(2, "222222", 2);
    EXPECT_EQ(RefusalOf(2), RoomPacket::VERSION);
    // Player 2 was refused twice and is still allowed in, like a joiner with a wrong code. Players
    // 2 to 5 fill the four places.
    for (int watcher = 2; watcher < 6; ++watcher) {
        Watch(watcher);
        EXPECT_EQ(Only(watcher).kind, RoomPacket::WATCHING);
    }
    Watch(6);
    EXPECT_EQ(RefusalOf(6), RoomPacket::ROOM_FULL);
    EXPECT_EQ(server.Watchers(), 4);
    // One leaves: a place opens.
    server.Disconnected(3, now);
    Watch(6);
    EXPECT_EQ(Only(6).kind, RoomPacket::WATCHING);
    // Nine connected, two players and seven watchers or would-be watchers, less the one that left.
    EXPECT_EQ(server.ConnectedPlayers(), 8) << "players and watchers are connections";
    EXPECT_EQ(server.Counts().rooms, 1);
    EXPECT_TRUE(link.dropped.empty());
}

// A watcher holds no player's place: the room it watches can still be joined. What only players
// may do counts against the watcher, with the same limit of 3, and must leave the match alone.
TEST_F(WatchTest, WatchersAreNotPlayersAndTheirInputIsMisbehaviour) {
    server.Connected(0, HOME_A, 5000, now);
    server.Connected(1, HOME_B, 6000, now);
    server.Connected(2, HOME_C, 7000, now);
    Feed(0, Request(RoomPacket::CREATE));
    ASSERT_EQ(Only(0).kind, RoomPacket::CREATED);
    // Watching a room still waiting for its second player does not fill it.
    Watch(2);
    EXPECT_EQ(Only(2).kind, RoomPacket::WATCHING);
    EXPECT_EQ(WatchersTold(0), 1);
    Feed(1, Request(RoomPacket::JOIN, "222222"));
    EXPECT_EQ(Only(1).kind, RoomPacket::PEER);
    EXPECT_EQ(Only(0).kind, RoomPacket::PEER);
    Feed(0, Empty(RoomPacket::RELAY_ASK));
    // Clears the RELAYING answers, which are not the point here.
    Inbox(0);
    Inbox(1);

    // Only the creator hands over steps; the joiner's are refused.
    Final(0, 4, 1);
    // This one counts against player 1, the joiner. It is part of the total of 4 below, but not of
    // the watcher's own three.
    EXPECT_EQ(stats.MalformedTotal(), 1u);
    EXPECT_TRUE(Inbox(2).empty());
    // Its round-trip probes are answered, as a player's are.
    RoomPacket echo = Empty(RoomPacket::ECHO);
    echo.stamp = 77;
    // The answer is as large as the question, so the size check in Feed applies here too.
    Feed(2, echo);
    const RoomPacket echoed = Only(2);
    EXPECT_EQ(echoed.kind, RoomPacket::ECHOED);
    EXPECT_EQ(echoed.stamp, 77u);
    EXPECT_EQ(stats.MalformedTotal(), 1u);
    // A watcher may not play, relay nor hand over steps.
    EXPECT_EQ(server.Received(2, Relay(20).data(), 20, now), -1);
    // The watcher's second offence, after the relay packet; it is still connected. The JOIN that
    // follows is its third.
    Final(0, 4, 2);
    EXPECT_EQ(link.dropped.count(2), 0u);
    Feed(2, Request(RoomPacket::JOIN, "222222"));
    EXPECT_EQ(link.dropped.count(2), 1u) << "three misbehaviours let it go";
    EXPECT_EQ(stats.MalformedTotal(), 4u);
    // The players' relay never noticed.
    EXPECT_EQ(Feed(0, Relay(30)), 1);
    EXPECT_EQ(link.dropped.count(0) + link.dropped.count(1), 0u);
}

// The count is sent to the players when it changes, and not otherwise. Watchers are sent a
// WATCHERS of 0 as the sign that there is nothing more to watch.
TEST_F(WatchTest, PlayersHearTheCountAndWatchersHearTheRoomClose) {
    Pair();
    server.Connected(2, HOME_C, 7000, now);
    server.Connected(3, HOME_C, 7001, now);
    Watch(2);
    Watch(3);
    // One message for each watcher that came.
    EXPECT_EQ(Kinds(Inbox(0)),
              (std::vector<RoomPacket::Kind>{RoomPacket::WATCHERS, RoomPacket::WATCHERS}));
    Inbox(1);
    Inbox(2);
    Inbox(3);
    server.Disconnected(2, now);
    EXPECT_EQ(WatchersTold(0), 1);
    EXPECT_EQ(WatchersTold(1), 1);
    EXPECT_EQ(server.Watchers(), 1);

    // Both players gone: the room closes, its watcher hears so and goes.
    server.Disconnected(0, now);
    EXPECT_TRUE(Inbox(1).empty()) << "the count did not change";
    server.Disconnected(1, now);
    // The message has to come before the drop, or the watcher would see only a lost connection.
    const RoomPacket closed = Only(3);
    EXPECT_EQ(closed.kind, RoomPacket::WATCHERS);
    EXPECT_EQ(closed.watchers, 0);
    EXPECT_EQ(link.dropped.count(3), 1u);
    EXPECT_EQ(server.Watchers(), 0);
    EXPECT_EQ(server.OpenRooms(), 0);
}

// Watcher 2's queue is never reported as delivered, so it fills with the first four STEPS and
// stays full. After watcherStallMs of 5000 it is let go, while watcher 3 and both players carry on
// in every turn.
TEST_F(WatchTest, AWatcherThatStopsTakingStepsIsLetGoAndHoldsUpNobody) {
    Pair();
    Feed(0, Empty(RoomPacket::RELAY_ASK));
    server.Connected(2, HOME_C, 7000, now);
    server.Connected(3, HOME_C, 7001, now);
    Watch(2);
    Watch(3);
    FinalUpTo(250);
    server.Tick(now);
    // Watcher 3 takes what it gets; watcher 2 never does.
    std::vector<Uint32> got;
    // Ten turns of one second go well past the 5 s stall. The players' packets are reported as
    // delivered each turn, so their own queues stay empty.
    for (int turn = 0; turn < 10; ++turn) {
        now += 1000;
        server.Tick(now);
        EXPECT_EQ(Feed(0, Relay(40)), 1) << "the players relay on";
        EXPECT_EQ(Feed(1, Relay(40)), 0);
        server.Delivered(0, 40);
        server.Delivered(1, 40);
        link.DeliverAll(&server, 3);
        server.FeedWatchers();
        Collect(Inbox(3), &got);
    }
    EXPECT_EQ(got.size(), 250u);
    EXPECT_EQ(link.dropped.count(2), 1u);
    EXPECT_EQ(link.dropped.count(3), 0u);
    EXPECT_EQ(link.dropped.count(0) + link.dropped.count(1), 0u);
    // The stalled watcher no longer counts once it is let go, though no Disconnected was reported
    // for it.
    EXPECT_EQ(server.Watchers(), 1);
}

// Twelve packets of 25 steps reach maxStoredSteps, 300, and the last 20 steps are not kept. A
// watcher needs every step from 0, so no new one is taken; the present one gets what is kept, then
// the closing WATCHERS of 0, and is dropped.
TEST_F(WatchTest, ARoomThatKeptAllItMayTakesNoMoreWatchersAndLetsItsOwnGoOnceServed) {
    Pair();
    server.Connected(2, HOME_C, 7000, now);
    server.Connected(3, HOME_C, 7001, now);
    Watch(2);
    FinalUpTo(320);
    EXPECT_NE(Log().find("room 222222 kept 300 steps: it takes no more watchers"),
              std::string::npos);
    std::vector<Uint32> got;
    for (int turn = 0; turn < 10 && link.dropped.count(2) == 0; ++turn) {
        Collect(Inbox(2), &got);
        link.DeliverAll(&server, 2);
        server.FeedWatchers();
    }
    // The loop stops as soon as the watcher is dropped, so its last steps and the closing message
    // are still unread.
    std::vector<RoomPacket> last = Inbox(2);
    Collect(last, &got);
    EXPECT_EQ(got.size(), 300u);
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().kind, RoomPacket::WATCHERS);
    EXPECT_EQ(last.back().watchers, 0);
    EXPECT_EQ(link.dropped.count(2), 1u);
    Watch(3);
    EXPECT_EQ(RefusalOf(3), RoomPacket::ROOM_FULL);
    // A gap in the creator's steps is misbehaviour, not a hole in the store.
    const Uint64 before = stats.MalformedTotal();
    Final(400, 2);
    EXPECT_EQ(stats.MalformedTotal(), before + 1);
}

}  // namespace

// A browser has no direct path, so such a pair is told RELAYING where two ENet players would get
// PEER. The three cases put the browser on either side and on both, and together fill maxRooms 3,
// so all rooms stay open until the end.
TEST_F(RoomServerTest, ARoomWithAWebSocketPlayerIsRelayedFromItsPairingWithoutPeer) {
    // WebSocket slots follow ENet's.
    const int web = TestLimits().maxConnections;
    const struct {
        const char* what;
        int creator;
        int joiner;
    } cases[] = {
        {"browser creates, desktop joins", web, 1},
        {"desktop creates, browser joins", 2, web + 1},
        {"two browsers", web + 2, web + 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each creator from its own address: the creation limit is not tested here.
        server.Connected(c.creator, HOME_A + static_cast<Uint32>(c.joiner), 5000, now);
        server.Connected(c.joiner, HOME_B, 6000, now);
        Feed(c.creator, Request(RoomPacket::CREATE));
        const RoomPacket created = Only(c.creator);
        ASSERT_EQ(created.kind, RoomPacket::CREATED) << int(created.reason);
        Feed(c.joiner, Request(RoomPacket::JOIN, created.code));
        EXPECT_EQ(Only(c.joiner).kind, RoomPacket::RELAYING);
        EXPECT_EQ(Only(c.creator).kind, RoomPacket::RELAYING);
        // No RELAY_ASK needed: the match is carried at once, both ways.
        EXPECT_EQ(Feed(c.creator, Relay(40)), c.joiner);
        // Reports the bytes as gone, so the queues are empty for the next packet.
        server.Delivered(c.joiner, 40);
        EXPECT_EQ(Feed(c.joiner, Relay(40)), c.creator);
        server.Delivered(c.creator, 40);
        // A late ask changes nothing and is not misbehaviour.
        Feed(c.joiner, Empty(RoomPacket::RELAY_ASK));
        EXPECT_TRUE(Inbox(c.creator).empty());
        EXPECT_TRUE(Inbox(c.joiner).empty());
    }
    EXPECT_EQ(stats.MalformedTotal(), 0u);
    EXPECT_EQ(server.Counts().relayed, 3);

    // The browser leaving ends its desktop partner's match too.
    server.Disconnected(web, now);
    // Player 1 joined the browser's room in the first case.
    EXPECT_EQ(link.dropped.count(1), 1u);
}

// An echo is answered only in a room and only within the byte budget. Running out of budget drops
// it silently and is not counted as malformed, which is why the total ends at 2 after some two
// hundred unanswered ones.
TEST_F(RoomServerTest, EchoesOnlyToAPlayerInARoom) {
    server.Connected(0, HOME_A, 5000, now);
    RoomPacket echo = Empty(RoomPacket::ECHO);
    echo.stamp = 0xA1B2C3D4;
    Feed(0, echo);
    EXPECT_TRUE(Inbox(0).empty()) << "a stranger is not answered";
    EXPECT_EQ(stats.MalformedTotal(), 1u);

    Feed(0, Request(RoomPacket::CREATE));
    ASSERT_EQ(Only(0).kind, RoomPacket::CREATED);
    Feed(0, echo);
    const RoomPacket echoed = Only(0);
    EXPECT_EQ(echoed.kind, RoomPacket::ECHOED);
    // The stamp comes back bit for bit, as the sender measures its round trip by it.
    EXPECT_EQ(echoed.stamp, 0xA1B2C3D4u);

    // Echoes spend the relay's byte budget: a burst of 1000 bytes in the
    // tests' limits, 5 an echo, one spent above.
    int answered = 0;
    for (int i = 0; i < 400; ++i) {
        Feed(0, echo);
        answered += static_cast<int>(Inbox(0).size());
    }
    // The echo above left 995 of 1000 bytes, and 995 / 5 = 199. The clock stands still in the
    // loop, so nothing refills.
    EXPECT_EQ(answered, 199);
    now += 1000;
    Feed(0, echo);
    EXPECT_EQ(Inbox(0).size(), 1u) << "the budget fills again";

    RoomPacket backwards = Empty(RoomPacket::ECHOED);
    Feed(0, backwards);
    EXPECT_TRUE(Inbox(0).empty()) << "only the server answers an echo";
    EXPECT_EQ(stats.MalformedTotal(), 2u);
}
