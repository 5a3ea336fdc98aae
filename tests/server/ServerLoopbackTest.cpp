// quellor-server itself, on the loopback: started on a free port, two test
// clients create and join a room, get each other's addresses, ask for the
// relay and send match packets both ways through it; wrong codes, a full
// room and another version are refused; SIGTERM reaches both as STOPPING
// and the server ends cleanly.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "RoomPacket.h"
#include "RoomTestClient.h"
#include "ServerProcess.h"

namespace {

using test::RoomTestClient;

const Uint32 WAIT_MS = 3000;
const RoomPacket::Candidate CREATOR_LAN = {0xC0A80102, 24610};  // 192.168.1.2
const Uint32 LOOPBACK = 0x7F000001;

RoomPacket Request(RoomPacket::Kind kind, const char* code, Uint16 protocol, const char* version,
                   std::vector<RoomPacket::Candidate> locals) {
    RoomPacket packet;
    packet.kind = kind;
    packet.protocol = protocol;
    EXPECT_TRUE(packet.SetGameVersion(version));
    if (code != nullptr) {
        EXPECT_TRUE(packet.SetCode(code)) << code;
    }
    packet.candidateCount = static_cast<int>(locals.size());
    std::copy(locals.begin(), locals.end(), packet.candidates);
    return packet;
}

RoomPacket Empty(RoomPacket::Kind kind) {
    RoomPacket packet;
    packet.kind = kind;
    return packet;
}

// The next packet to client, which must be of kind.
RoomTestClient::Received Next(RoomTestClient* client, RoomPacket::Kind kind, const char* who) {
    RoomTestClient::Received received;
    EXPECT_TRUE(client->Receive(&received, WAIT_MS)) << who << " got nothing";
    EXPECT_EQ(received.packet.kind, kind) << who;
    return received;
}

std::string LowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

TEST(ServerLoopbackTest, PairsRefusesRelaysAndStopsCleanly) {
    test::ServerProcess server;
    ASSERT_TRUE(server.Start(QUELLOR_SERVER_PROGRAM, {}, WAIT_MS)) << server.Output();

    RoomTestClient creator;
    RoomTestClient joiner;
    ASSERT_TRUE(creator.Connect(server.Port(), WAIT_MS));
    ASSERT_TRUE(joiner.Connect(server.Port(), WAIT_MS));
    creator.Send(Request(RoomPacket::CREATE, nullptr, 3, "1.2", {CREATOR_LAN}));
    const std::string code = Next(&creator, RoomPacket::CREATED, "creator").packet.code;
    ASSERT_EQ(code.size(), RoomPacket::CODE_LENGTH);
    EXPECT_NE(server.Output().find("room " + code + " opened"), std::string::npos);

    // A code that cannot be this one: the last character changed.
    std::string wrong = code;
    wrong.back() = wrong.back() == '2' ? '3' : '2';
    const struct {
        const char* what;
        std::string code;
        Uint16 protocol;
        const char* version;
        RoomPacket::Reason reason;
    } refusals[] = {
        {"wrong code", wrong, 3, "1.2", RoomPacket::NO_SUCH_ROOM},
        {"another protocol", code, 4, "1.2", RoomPacket::VERSION},
        {"another version", code, 3, "1.3", RoomPacket::VERSION},
    };
    for (const auto& r : refusals) {
        joiner.Send(Request(RoomPacket::JOIN, r.code.c_str(), r.protocol, r.version, {}));
        EXPECT_EQ(Next(&joiner, RoomPacket::REFUSED, r.what).packet.reason, r.reason) << r.what;
    }

    // Typed in lower case; the joiner gives no local address of its own.
    joiner.Send(Request(RoomPacket::JOIN, LowerCase(code).c_str(), 3, "1.2", {}));
    const RoomPacket toJoiner = Next(&joiner, RoomPacket::PEER, "joiner").packet;
    ASSERT_EQ(toJoiner.candidateCount, 2);
    EXPECT_EQ(toJoiner.candidates[0].host, LOOPBACK);
    EXPECT_EQ(toJoiner.candidates[0].port, creator.Port()) << "the creator's port as seen";
    EXPECT_EQ(toJoiner.candidates[1].host, CREATOR_LAN.host);
    EXPECT_EQ(toJoiner.candidates[1].port, CREATOR_LAN.port);
    const RoomPacket toCreator = Next(&creator, RoomPacket::PEER, "creator").packet;
    ASSERT_EQ(toCreator.candidateCount, 1);
    EXPECT_EQ(toCreator.candidates[0].host, LOOPBACK);
    EXPECT_EQ(toCreator.candidates[0].port, joiner.Port());

    RoomTestClient third;
    ASSERT_TRUE(third.Connect(server.Port(), WAIT_MS));
    third.Send(Request(RoomPacket::JOIN, code.c_str(), 3, "1.2", {}));
    EXPECT_EQ(Next(&third, RoomPacket::REFUSED, "third").packet.reason, RoomPacket::ROOM_FULL);

    joiner.Send(Empty(RoomPacket::RELAY_ASK));
    Next(&joiner, RoomPacket::RELAYING, "joiner");
    Next(&creator, RoomPacket::RELAYING, "creator");

    // Match packets both ways, their reliability kept.
    const struct {
        RoomTestClient* from;
        RoomTestClient* to;
        bool reliable;
        std::vector<Uint8> bytes;
    } relayed[] = {
        {&creator, &joiner, false, {RoomPacket::RELAY, 4, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0x21}},
        {&joiner, &creator, true, {RoomPacket::RELAY, 5, 0, 0, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8}},
        {&creator, &joiner, true, {RoomPacket::RELAY, 1, 2, 3}},
    };
    for (const auto& r : relayed) {
        r.from->SendBytes(r.bytes, r.reliable);
        const RoomTestClient::Received got = Next(r.to, RoomPacket::RELAY, "relayed");
        EXPECT_EQ(got.bytes, r.bytes);
        EXPECT_EQ(got.reliable, r.reliable);
    }

    server.Signal(SIGTERM);
    Next(&creator, RoomPacket::STOPPING, "creator");
    Next(&joiner, RoomPacket::STOPPING, "joiner");
    Next(&third, RoomPacket::STOPPING, "third");
    // The clients answer the server's disconnection, so it need not wait out
    // its bound.
    EXPECT_TRUE(creator.AwaitDisconnect(WAIT_MS));
    EXPECT_TRUE(joiner.AwaitDisconnect(WAIT_MS));
    EXPECT_TRUE(third.AwaitDisconnect(WAIT_MS));
    int status = -1;
    ASSERT_TRUE(server.Wait(WAIT_MS, &status)) << server.Output();
    EXPECT_EQ(status, 0) << server.Output();
    const std::string log = server.Output();
    EXPECT_NE(log.find("room " + code + " closed (server stopping): relayed"), std::string::npos)
        << log;
}

}  // namespace
