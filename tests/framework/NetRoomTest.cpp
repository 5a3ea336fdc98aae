// Network matches met in a room on a match server: two sessions in one
// process, over 127.0.0.1, direct or relayed, and the ways a room ends before
// its match. The server is a small one of the test's own, made with the room
// codec over ENet: it can be told to pass on addresses where nobody listens
// (so the direct paths fail and the sessions must fall back to the relay),
// and to shut down.
//
// The sessions' clock is a count of frames (as in NetSessionTest); the room
// link measures its own waits (the server's silence, the direct attempt) in
// real time. Every wait is bounded in frames and in real time.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "NetSession.h"
#include "RoomPacket.h"
#include "ToyNetGame.h"

namespace {

Uint16 TestPort(int offset) {
    return static_cast<Uint16>(52000 - (getpid() % 3000) * 4 - offset);
}

const Uint32 FRAME = 10;
const Uint32 HANG_GUARD = 60000;
Uint32 testTime = 1000;

// The test's match server: rooms of two, codes handed out in order.
class StubServer {
public:
    // Where the server sends the other player's addresses: as they are, or
    // all replaced by one where nobody listens.
    bool Open(Uint16 port) {
        ENetAddress address;
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        host = enet_host_create(&address, 8, 2, 0, 0);
        return host != nullptr;
    }
    ~StubServer() {
        if (host != nullptr) {
            enet_host_destroy(host);
        }
    }
    void Pump() {
        ENetEvent event;
        while (host != nullptr && enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                RoomPacket packet;
                if (RoomPacket::Decode(event.packet->data, event.packet->dataLength, &packet)) {
                    Handle(event.peer, packet, event.packet);
                }
                enet_packet_destroy(event.packet);
            }
        }
    }
    // Tells everyone the server stops.
    void Stop() {
        for (size_t i = 0; i < host->peerCount; ++i) {
            Send(&host->peers[i], Bare(RoomPacket::STOPPING), true);
        }
        enet_host_flush(host);
    }

    Uint16 unreachablePort = 0;
    int relayAsks = 0;
    int directs = 0;
    int relayed = 0;

private:
    struct Room {
        ENetPeer* players[2];
        RoomPacket offers[2];
        Uint16 protocol;
    };
    static RoomPacket Bare(RoomPacket::Kind kind) {
        RoomPacket packet;
        packet.kind = kind;
        return packet;
    }
    static void Send(ENetPeer* peer, const RoomPacket& packet, bool reliable) {
        if (peer->state != ENET_PEER_STATE_CONNECTED) {
            return;
        }
        Uint8 buffer[RoomPacket::MAX_SIZE];
        const size_t size = packet.Encode(buffer, sizeof(buffer));
        ASSERT_GT(size, 0u);
        enet_peer_send(peer, reliable ? 1 : 0,
                       enet_packet_create(buffer, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
    }
    // PEER for side of room: the other side's address as seen, then its own.
    RoomPacket PeerOffer(const Room& room, int side) const {
        const ENetPeer* other = room.players[1 - side];
        const RoomPacket& own = room.offers[1 - side];
        RoomPacket packet = Bare(RoomPacket::PEER);
        packet.candidateCount = 1 + own.candidateCount;
        packet.candidates[0].host = ENET_NET_TO_HOST_32(other->address.host);
        packet.candidates[0].port = other->address.port;
        for (int i = 0; i < own.candidateCount; ++i) {
            packet.candidates[1 + i] = own.candidates[i];
        }
        for (int i = 0; unreachablePort != 0 && i < packet.candidateCount; ++i) {
            packet.candidates[i].host = 0x7F000001;
            packet.candidates[i].port = unreachablePort;
        }
        return packet;
    }
    Room* RoomOf(ENetPeer* peer, int* side) {
        for (auto& entry : rooms) {
            for (int s = 0; s < 2; ++s) {
                if (entry.second.players[s] == peer) {
                    *side = s;
                    return &entry.second;
                }
            }
        }
        return nullptr;
    }
    void Handle(ENetPeer* peer, const RoomPacket& packet, ENetPacket* raw) {
        int side = 0;
        Room* room = RoomOf(peer, &side);
        if (packet.kind == RoomPacket::CREATE) {
            const std::string code = "ABC" + std::to_string(234 + rooms.size());
            rooms[code] = Room{{peer, nullptr}, {packet, RoomPacket()}, packet.protocol};
            RoomPacket created = Bare(RoomPacket::CREATED);
            created.SetCode(code.c_str());
            Send(peer, created, true);
        } else if (packet.kind == RoomPacket::JOIN) {
            auto found = rooms.find(packet.code);
            RoomPacket refused = Bare(RoomPacket::REFUSED);
            if (found == rooms.end() || found->second.players[1] != nullptr) {
                refused.reason =
                    found == rooms.end() ? RoomPacket::NO_SUCH_ROOM : RoomPacket::ROOM_FULL;
                Send(peer, refused, true);
                return;
            }
            Room& joined = found->second;
            if (joined.protocol != packet.protocol) {
                refused.reason = RoomPacket::VERSION;
                Send(peer, refused, true);
                return;
            }
            joined.players[1] = peer;
            joined.offers[1] = packet;
            Send(joined.players[0], PeerOffer(joined, 0), true);
            Send(joined.players[1], PeerOffer(joined, 1), true);
        } else if (room != nullptr && packet.kind == RoomPacket::RELAY_ASK) {
            ++relayAsks;
            Send(room->players[0], Bare(RoomPacket::RELAYING), true);
            Send(room->players[1], Bare(RoomPacket::RELAYING), true);
        } else if (room != nullptr && packet.kind == RoomPacket::DIRECT) {
            ++directs;
        } else if (room != nullptr && packet.kind == RoomPacket::RELAY &&
                   room->players[1 - side] != nullptr) {
            ++relayed;
            Send(room->players[1 - side], packet, (raw->flags & ENET_PACKET_FLAG_RELIABLE) != 0);
        }
    }

    ENetHost* host = nullptr;
    std::map<std::string, Room> rooms;
};

NetSession::Config TestConfig(bool tryDirect) {
    NetSession::Config config;
    config.protocol = 3;
    config.gameVersion = "1.2";
    config.inputMask = 0x3F;
    config.stepLength = FRAME;
    // Far beyond what the frame budgets take; the room link's own waits are
    // in real time.
    config.silenceLimit = 20000;
    config.serverSilenceLimit = 20000;
    config.tryDirect = tryDirect;
    return config;
}

struct Side {
    Side(const NetSession::Config& config, Uint32 seed) : session(config), random(seed) {}
    void Frame() {
        if (random() % 4 == 0) {
            keys = static_cast<Uint16>(random() & 0x3F);
        }
        session.RunFrame(keys, testTime, &game);
    }
    NetSession session;
    ToyNetGame game;
    std::mt19937 random;
    Uint16 keys = 0;
};

bool RunUntil(StubServer* server, std::vector<Side*> sides, const std::function<bool()>& done,
              int frames) {
    const Uint32 start = SDL_GetTicks();
    for (int frame = 0; !done(); ++frame) {
        if (frame == frames || SDL_GetTicks() - start > HANG_GUARD) {
            return false;
        }
        testTime += FRAME;
        if (server != nullptr) {
            server->Pump();
        }
        for (Side* side : sides) {
            side->Frame();
        }
        SDL_Delay(1);
    }
    return true;
}

std::string Why(const NetSession& session) {
    return "phase " + std::to_string(session.GetPhase()) + ", ending " +
           std::to_string(session.GetEnding()) + ", stage " +
           std::to_string(session.GetRoomStage());
}

TEST(NetRoomTest, TwoPlayersMeetInARoomAndPlayTheSameMatchDirectOrRelayed) {
    const struct {
        const char* what;
        bool tryDirect;
        bool directFails;
        NetSession::Path path;
    } cases[] = {
        {"direct", true, false, NetSession::DIRECT},
        {"relayed at once", false, false, NetSession::RELAYED},
        {"relayed after the direct paths fail", true, true, NetSession::RELAYED},
    };
    int offset = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StubServer server;
        const Uint16 port = TestPort(offset);
        offset += 2;
        ASSERT_TRUE(server.Open(port));
        if (c.directFails) {
            server.unreachablePort = static_cast<Uint16>(port - 1);
        }
        Side creator(TestConfig(c.tryDirect), 21);
        Side joiner(TestConfig(c.tryDirect), 22);
        ASSERT_TRUE(creator.session.CreateRoom("127.0.0.1", port, testTime));
        EXPECT_EQ(creator.session.GetRoomStage(), NetSession::REACHING_SERVER);
        EXPECT_EQ(creator.session.GetRoomCode(), "");
        ASSERT_TRUE(RunUntil(
            &server, {&creator},
            [&] { return creator.session.GetRoomStage() == NetSession::WAITING_FOR_PLAYER; }, 500))
            << Why(creator.session);
        const std::string code = creator.session.GetRoomCode();
        ASSERT_EQ(code.size(), 6u);
        EXPECT_EQ(creator.session.GetPath(), NetSession::NO_PATH);

        // Typed in any case.
        std::string typed = code;
        typed[0] = static_cast<char>(std::tolower(typed[0]));
        ASSERT_TRUE(joiner.session.JoinRoom("127.0.0.1", port, typed, testTime));
        EXPECT_EQ(joiner.session.GetRoomCode(), code);
        const Uint32 steps = 150;
        ASSERT_TRUE(RunUntil(
            &server, {&creator, &joiner},
            [&] {
                return creator.session.GetFinalSteps() > steps &&
                       joiner.session.GetFinalSteps() > steps;
            },
            3000))
            << Why(creator.session) << " / " << Why(joiner.session);

        for (const Side* side : {&creator, &joiner}) {
            EXPECT_EQ(side->session.GetPhase(), NetSession::PLAYING) << Why(side->session);
            EXPECT_EQ(side->session.GetRoomStage(), NetSession::IN_MATCH);
            EXPECT_EQ(side->session.GetPath(), c.path);
            EXPECT_GT(side->session.GetRoundTrip(), 0u);
            EXPECT_EQ(side->session.GetMalformedPackets(), 0u);
        }
        EXPECT_EQ(creator.session.GetLocalSide(), 0);
        EXPECT_EQ(joiner.session.GetLocalSide(), 1);
        EXPECT_EQ(creator.game.saved.at(steps), joiner.game.saved.at(steps));
        EXPECT_GT(creator.session.GetHashesMatched(), 0u);
        if (c.path == NetSession::DIRECT) {
            EXPECT_EQ(server.relayed, 0) << "a direct match goes past the server";
            EXPECT_EQ(server.directs, 2);
            EXPECT_EQ(server.relayAsks, 0);
        } else {
            EXPECT_GT(server.relayed, 2 * static_cast<int>(steps) / 64);
            EXPECT_GE(server.relayAsks, 1);
        }
    }
}

// How a room fails in EachWayARoomFails...
enum Failure { WRONG_CODE, THIRD_PLAYER, NO_SERVER, STOPPING, OTHER_PROTOCOL };

TEST(NetRoomTest, EachWayARoomFailsEndsTheSessionWithItsOwnEnding) {
    const struct {
        const char* what;
        Failure failure;
        NetSession::Ending ending;
    } cases[] = {
        {"a code nobody made", WRONG_CODE, NetSession::ROOM_NOT_FOUND},
        {"a third player", THIRD_PLAYER, NetSession::ROOM_FULL},
        {"a server address where nobody listens", NO_SERVER, NetSession::SERVER_SILENT},
        {"the server shutting down", STOPPING, NetSession::SERVER_STOPPING},
        {"a joiner of another protocol", OTHER_PROTOCOL, NetSession::VERSION_MISMATCH},
    };
    int offset = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Uint16 port = TestPort(offset);
        offset += 2;
        StubServer server;
        if (c.failure != NO_SERVER) {
            ASSERT_TRUE(server.Open(port));
        }
        NetSession::Config config = TestConfig(true);
        // The server's silence counts on the sessions' clock: 200 frames.
        config.serverSilenceLimit = 2000;
        NetSession::Config otherConfig = config;
        otherConfig.protocol = c.failure == OTHER_PROTOCOL ? 4 : 3;
        Side creator(config, 1);
        Side joiner(config, 2);
        Side late(otherConfig, 3);
        std::string code = "ABC234";
        if (c.failure != NO_SERVER) {
            ASSERT_TRUE(creator.session.CreateRoom("127.0.0.1", port, testTime));
            ASSERT_TRUE(RunUntil(
                &server, {&creator}, [&] { return !creator.session.GetRoomCode().empty(); }, 500));
            code = creator.session.GetRoomCode();
        }
        std::vector<Side*> sides = {&creator};
        Side* failing = &joiner;
        switch (c.failure) {
            case WRONG_CODE:
                ASSERT_NE(code, "ZZZZZZ");
                code = "ZZZZZZ";
                break;
            case THIRD_PLAYER:
                ASSERT_TRUE(joiner.session.JoinRoom("127.0.0.1", port, code, testTime));
                sides.push_back(&joiner);
                ASSERT_TRUE(RunUntil(
                    &server, sides,
                    [&] { return joiner.session.GetPhase() == NetSession::PLAYING; }, 1000));
                failing = &late;
                break;
            case NO_SERVER:
                sides.clear();
                break;
            case STOPPING:
                server.Stop();
                failing = &creator;
                break;
            case OTHER_PROTOCOL:
                failing = &late;
                break;
        }
        if (failing != &creator) {
            ASSERT_TRUE(failing->session.JoinRoom("127.0.0.1", port, code, testTime));
            sides.push_back(failing);
        }
        ASSERT_TRUE(RunUntil(
            &server, sides, [&] { return failing->session.GetPhase() == NetSession::ENDED; }, 1000))
            << Why(failing->session);
        EXPECT_EQ(failing->session.GetEnding(), c.ending);
        EXPECT_EQ(failing->session.GetPath(), NetSession::NO_PATH);
        if (c.failure == THIRD_PLAYER) {
            const Uint32 played = creator.session.GetFinalSteps();
            ASSERT_TRUE(RunUntil(
                &server, {&creator, &joiner},
                [&] {
                    return creator.session.GetFinalSteps() > played + 50 &&
                           joiner.session.GetFinalSteps() > played + 50;
                },
                1000))
                << "the room's own match plays on: " << Why(creator.session);
        }
    }
}

}  // namespace
