// Network matches met in a room on a match server: two sessions in one
// process, over 127.0.0.1, direct or relayed, and the ways a room ends before
// its match. The server is the real quellor-server, started for each case;
// only for a direct attempt that fails is it a small one of the test's own
// (made with the room codec over ENet), which passes on addresses where
// nobody listens, so that the sessions must fall back to the relay.
//
// The sessions' clock is a count of frames (as in NetSessionTest); the room
// link measures its own waits (the server's silence, the direct attempt) in
// real time. Every wait is bounded in frames and in real time.
// Where the match server is built (not for Windows), and only there.
#ifdef QUELLOR_SERVER_PROGRAM

#include <enet/enet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "NetSession.h"
#include "NetWatch.h"
#include "RoomPacket.h"
#include "ServerProcess.h"
#include "ToyNetGame.h"
#include "WebSocketTestClient.h"
#include "platform/NetTransport.h"

namespace {

// Derives ports from the process number so that test processes running side by side seldom meet.
// Each gets a block of four: process 3001 starts at 52000 - 4 = 51996. Offsets must stay below 4
// to keep out of the next block, and the lowest start is 52000 - 2999 * 4 = 40004.
Uint16 TestPort(int offset) {
    return static_cast<Uint16>(52000 - (getpid() % 3000) * 4 - offset);
}

// Milliseconds that the sessions' clock moves per frame, however long the frame really takes.
const Uint32 FRAME = 10;
// Limit in real milliseconds for one RunUntil call, whatever its frame budget.
const Uint32 HANG_GUARD = 60000;
// Shared by all the tests here and only ever moved forward, so a session never sees time run
// backwards.
Uint32 testTime = 1000;

// A match server of the test's own whose PEER names, for every address of
// the other player, one where nobody listens: no direct path can open, so
// the sessions must ask for the relay, which it then plays.
class NoDirectServer {
public:
    // Binds to the loopback address only, with room for eight peers, two channels and no bandwidth
    // limits. Returns false if the port cannot be bound. Nothing may listen on deadPort, or the
    // direct attempt could find an answer.
    bool Open(Uint16 port, Uint16 deadPort) {
        ENetAddress address;
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        this->deadPort = deadPort;
        host = enet_host_create(&address, 8, 2, 0, 0);
        return host != nullptr;
    }
    ~NoDirectServer() {
        // The host stays null when Open was not called, as in the cases that use the real server.
        if (host != nullptr) {
            enet_host_destroy(host);
        }
    }
    // Handles everything that has arrived and returns without waiting. It does nothing before
    // Open, so a test can hand this object to RunUntil whether or not the case uses it.
    void Pump() {
        ENetEvent event;
        while (host != nullptr && enet_host_service(host, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                RoomPacket packet;
                // Bytes that do not decode are dropped without an answer.
                if (RoomPacket::Decode(event.packet->data, event.packet->dataLength, &packet)) {
                    Handle(event.peer, packet,
                           (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0);
                }
                // ENet hands a received packet over to the receiver, which must destroy it,
                // decoded or not.
                enet_packet_destroy(event.packet);
            }
        }
    }

    // Read by the test afterwards as proof that the sessions asked for the relay and that their
    // match packets really came this way.
    int relayAsks = 0;
    int relayed = 0;

private:
    // Reliable messages go on channel 1 and the others on channel 0. enet_packet_create copies the
    // bytes, so the local buffer may go away on return. An encoded size of 0 means the packet was
    // refused, and fails the test.
    static void Send(ENetPeer* peer, const RoomPacket& packet, bool reliable) {
        Uint8 buffer[RoomPacket::MAX_SIZE];
        const size_t size = packet.Encode(buffer, sizeof(buffer));
        ASSERT_GT(size, 0u);
        enet_peer_send(peer, reliable ? 1 : 0,
                       enet_packet_create(buffer, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
    }
    // Plays a single room through its life: CREATE fills the first place, JOIN the second, and
    // only then do RELAY_ASK and RELAY have any effect. A message that comes too early is ignored.
    // The code in a JOIN is not compared, as there is only one room to join.
    void Handle(ENetPeer* peer, const RoomPacket& packet, bool reliable) {
        RoomPacket answer;
        if (packet.kind == RoomPacket::CREATE) {
            players[0] = peer;
            answer.kind = RoomPacket::CREATED;
            answer.SetCode("ABC234");
            Send(peer, answer, true);
        } else if (packet.kind == RoomPacket::JOIN && players[0] != nullptr) {
            players[1] = peer;
            answer.kind = RoomPacket::PEER;
            answer.candidateCount = 2;
            for (RoomPacket::Candidate& candidate : answer.candidates) {
                candidate.host = 0x7F000001;
                candidate.port = deadPort;
            }
            Send(players[0], answer, true);
            Send(players[1], answer, true);
        } else if (packet.kind == RoomPacket::RELAY_ASK && players[1] != nullptr) {
            // Both players are told, whichever of them asked. Each may ask for itself, so the
            // count can go above one.
            ++relayAsks;
            answer.kind = RoomPacket::RELAYING;
            Send(players[0], answer, true);
            Send(players[1], answer, true);
        } else if (packet.kind == RoomPacket::RELAY && players[1] != nullptr) {
            ++relayed;
            // Passes the packet to the other player, on the same kind of channel it came by.
            Send(players[peer == players[0] ? 1 : 0], packet, reliable);
        }
    }

    ENetHost* host = nullptr;
    Uint16 deadPort = 0;
    // The creator comes first and the joiner second. The pointers belong to the ENet host.
    ENetPeer* players[2] = {nullptr, nullptr};
};

// Both players of a match use this, so that protocol and version agree; a case that wants a
// mismatch changes its own copy.
NetSession::Config TestConfig(bool tryDirect) {
    NetSession::Config config;
    config.protocol = 3;
    config.gameVersion = "1.2";
    config.inputMask = 0x3F;
    // One game step per frame, since the clock moves by FRAME each time.
    config.stepLength = FRAME;
    // Far beyond what the frame budgets take; the room link's own waits are
    // in real time.
    config.silenceLimit = 20000;
    config.serverSilenceLimit = 20000;
    config.tryDirect = tryDirect;
    return config;
}

// One player: a session, the toy game it drives, and a source of key presses. The seed fixes the
// sequence of keys, so a player draws the same ones in each run.
struct Side {
    Side(const NetSession::Config& config, Uint32 seed) : session(config), random(seed) {}
    void Frame() {
        // New keys are drawn on about one frame in four and held in between, which gives runs of
        // equal inputs as well as changes. The mask keeps them within the inputMask of TestConfig.
        if (random() % 4 == 0) {
            keys = static_cast<Uint16>(random() & 0x3F);
        }
        // The session knows the time only from this argument, so testTime has to be moved on
        // before each frame.
        session.RunFrame(keys, testTime, &game);
    }
    NetSession session;
    ToyNetGame game;
    std::mt19937 random;
    Uint16 keys = 0;
};

// Runs frames until done holds, and returns false when the frames or the real time run out. done
// is asked before each frame, so a condition already met costs none, and a done with side effects
// is called once per pass. server may be null.
bool RunUntil(NoDirectServer* server, std::vector<Side*> sides, const std::function<bool()>& done,
              int frames) {
    const Uint32 start = SDL_GetTicks();
    for (int frame = 0; !done(); ++frame) {
        if (frame == frames || SDL_GetTicks() - start > HANG_GUARD) {
            return false;
        }
        // Time moves first, so that all sides see the same moment within a frame.
        testTime += FRAME;
        if (server != nullptr) {
            server->Pump();
        }
        for (Side* side : sides) {
            side->Frame();
        }
        // Gives the server process and the network real time to work. A budget of 1000 frames is
        // thus at least a second of real time, but ten seconds on the sessions' clock.
        SDL_Delay(1);
    }
    return true;
}

// Text for failure messages; phase, ending and stage appear as the numbers of their enums.
std::string Why(const NetSession& session) {
    return "phase " + std::to_string(session.GetPhase()) + ", ending " +
           std::to_string(session.GetEnding()) + ", stage " +
           std::to_string(session.GetRoomStage());
}

// Runs one match by each route to a common step and compares the two games there. Only the last
// case uses the test's own server; in the others noDirect is never opened and pumping it does
// nothing.
TEST(NetRoomTest, TwoPlayersMeetInARoomAndPlayTheSameMatchDirectOrRelayed) {
    const struct {
        const char* what;
        bool tryDirect;
        bool directFails;
        NetSession::Path path;
    } cases[] = {
        {"direct", true, false, NetSession::DIRECT},
        {"relayed at once", false, false, NetSession::RELAYED},
        {"relayed after the direct attempt fails", true, true, NetSession::RELAYED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ServerProcess server;
        NoDirectServer noDirect;
        Uint16 port = 0;
        if (c.directFails) {
            port = TestPort(0);
            // The port just below the server's own is the one nobody listens on.
            ASSERT_TRUE(noDirect.Open(port, static_cast<Uint16>(port - 1)));
        } else {
            ASSERT_TRUE(server.Start(QUELLOR_SERVER_PROGRAM, {}, 10000));
            port = server.Port();
        }
        Side creator(TestConfig(c.tryDirect), 21);
        Side joiner(TestConfig(c.tryDirect), 22);
        ASSERT_TRUE(creator.session.CreateRoom("127.0.0.1", port, testTime));
        EXPECT_EQ(creator.session.GetRoomStage(), NetSession::REACHING_SERVER);
        // The code is made by the server, so there is none until it has answered.
        EXPECT_EQ(creator.session.GetRoomCode(), "");
        ASSERT_TRUE(RunUntil(
            &noDirect, {&creator},
            [&] { return creator.session.GetRoomStage() == NetSession::WAITING_FOR_PLAYER; }, 1000))
            << Why(creator.session);
        const std::string code = creator.session.GetRoomCode();
        ASSERT_EQ(code.size(), 6u);
        for (char k : code) {
            EXPECT_NE(std::strchr("23456789ABCDEFGHJKLMNPQRSTUVWXYZ", k), nullptr) << code;
        }
        EXPECT_EQ(creator.session.GetPath(), NetSession::NO_PATH);
        EXPECT_EQ(creator.session.GetPhase(), NetSession::WAITING);

        // Typed in small letters, it is the same code.
        std::string typed = code;
        for (char& k : typed) {
            k = static_cast<char>(std::tolower(static_cast<unsigned char>(k)));
        }
        ASSERT_TRUE(joiner.session.JoinRoom("127.0.0.1", port, typed, testTime));
        // Checked before any frame has run: JoinRoom itself turns the typed code into capitals.
        EXPECT_EQ(joiner.session.GetRoomCode(), code);
        // Both sides must get past this step before they are compared. They need not stand at the
        // same step when the wait ends, so the games are compared at one that is final for both.
        const Uint32 steps = 150;
        ASSERT_TRUE(RunUntil(
            &noDirect, {&creator, &joiner},
            [&] {
                return creator.session.GetFinalSteps() > steps &&
                       joiner.session.GetFinalSteps() > steps;
            },
            // The relay comes 2 s of real time after the failed attempt began.
            10000))
            << Why(creator.session) << " / " << Why(joiner.session);

        for (const Side* side : {&creator, &joiner}) {
            EXPECT_EQ(side->session.GetPhase(), NetSession::PLAYING) << Why(side->session);
            EXPECT_EQ(side->session.GetRoomStage(), NetSession::IN_MATCH);
            // The path tells a direct match from a relayed one, which the game itself would not
            // show.
            EXPECT_EQ(side->session.GetPath(), c.path);
            EXPECT_GT(side->session.GetRoundTrip(), 0u);
            EXPECT_EQ(side->session.GetMalformedPackets(), 0u);
        }
        // The creator is side 0 and the joiner side 1, whichever route the match took.
        EXPECT_EQ(creator.session.GetLocalSide(), 0);
        EXPECT_EQ(joiner.session.GetLocalSide(), 1);
        // at() throws if the step was not saved, so a missing state fails the test and does not
        // compare as equal.
        EXPECT_EQ(creator.game.saved.at(steps), joiner.game.saved.at(steps));
        EXPECT_GT(creator.session.GetHashesMatched(), 0u);
        if (c.directFails) {
            // At least one, because either player or both may ask.
            EXPECT_GE(noDirect.relayAsks, 1);
            EXPECT_GT(noDirect.relayed, 0);
        }
    }
}

// How a room fails in EachWayARoomFails...
enum Failure { WRONG_CODE, THIRD_PLAYER, NO_SERVER, STOPPING, OTHER_PROTOCOL, SERVER_FULL };

// Brings a room to the state each failure needs, then runs the side that should fail until its
// session has ended. The switch chooses that side and does the preparation; the join that most of
// the cases share comes after it.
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
        {"a second room on a server for one", SERVER_FULL, NetSession::SERVER_BUSY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ServerProcess server;
        // Used as it stands only when no server is started; otherwise the server's own port
        // replaces it.
        Uint16 port = TestPort(1);
        if (c.failure != NO_SERVER) {
            // A limit of one room is what makes the second room fail in the last case. The other
            // cases never need more than one.
            ASSERT_TRUE(server.Start(QUELLOR_SERVER_PROGRAM, {"--max-rooms", "1"}, 10000));
            port = server.Port();
        }
        NetSession::Config config = TestConfig(true);
        // The server's silence counts on the sessions' clock: 200 frames.
        config.serverSilenceLimit = 2000;
        NetSession::Config otherConfig = config;
        // Only the mismatch case gives the third side another protocol; elsewhere it could join or
        // create like the others.
        otherConfig.protocol = c.failure == OTHER_PROTOCOL ? 4 : 3;
        Side creator(config, 1);
        Side joiner(config, 2);
        Side late(otherConfig, 3);
        std::string code = "ABC234";
        // Except where no server runs, each case starts with the creator waiting in a room whose
        // code is known.
        if (c.failure != NO_SERVER) {
            ASSERT_TRUE(creator.session.CreateRoom("127.0.0.1", port, testTime));
            ASSERT_TRUE(RunUntil(
                nullptr, {&creator}, [&] { return !creator.session.GetRoomCode().empty(); }, 1000))
                << Why(creator.session);
            code = creator.session.GetRoomCode();
        }
        std::vector<Side*> sides = {&creator};
        // The side whose ending is checked. The joiner is right for the wrong code and for the
        // silent server, so those cases leave it alone.
        Side* failing = &joiner;
        switch (c.failure) {
            case WRONG_CODE:
                // Still a well-formed code, so the refusal is about the room and not the spelling.
                // The swap covers the chance that the server gave out ZZZZZZ itself.
                code = code == "ZZZZZZ" ? "YYYYYY" : "ZZZZZZ";
                break;
            case THIRD_PLAYER:
                // The room must be full and its match under way before the third player tries to
                // enter.
                ASSERT_TRUE(joiner.session.JoinRoom("127.0.0.1", port, code, testTime));
                sides.push_back(&joiner);
                ASSERT_TRUE(RunUntil(
                    nullptr, sides,
                    [&] { return joiner.session.GetPhase() == NetSession::PLAYING; }, 1000));
                failing = &late;
                break;
            case NO_SERVER:
                // The creator never opened a session in this case, so it must not be run.
                sides.clear();
                break;
            case STOPPING:
                // The creator sits alone in its room and has to learn from the server that it is
                // going away.
                server.Signal(SIGTERM);
                failing = &creator;
                break;
            case OTHER_PROTOCOL:
                failing = &late;
                break;
            case SERVER_FULL:
                // A second room while the creator still holds the only one allowed. This side
                // creates, so the shared join below passes it over.
                ASSERT_TRUE(late.session.CreateRoom("127.0.0.1", port, testTime));
                failing = &late;
                break;
        }
        // Joins for the wrong code, the third player, the missing server and the other protocol.
        // The creator of a stopping server and the second room's creator already have their
        // sessions.
        if (failing == &joiner || (failing == &late && c.failure != SERVER_FULL)) {
            ASSERT_TRUE(failing->session.JoinRoom("127.0.0.1", port, code, testTime));
        }
        // The creator is already in the list, and adding it again would run it twice per frame.
        if (failing != &creator) {
            sides.push_back(failing);
        }
        ASSERT_TRUE(RunUntil(
            nullptr, sides, [&] { return failing->session.GetPhase() == NetSession::ENDED; }, 1000))
            << Why(failing->session);
        EXPECT_EQ(failing->session.GetEnding(), c.ending);
        // A session that failed in its room must not claim a path to anyone.
        EXPECT_EQ(failing->session.GetPath(), NetSession::NO_PATH);
        if (c.failure == THIRD_PLAYER) {
            // A refused third player must not disturb the two inside: each has to finish more than
            // 50 further steps.
            const Uint32 played = creator.session.GetFinalSteps();
            ASSERT_TRUE(RunUntil(
                nullptr, {&creator, &joiner},
                [&] {
                    return creator.session.GetFinalSteps() > played + 50 &&
                           joiner.session.GetFinalSteps() > played + 50;
                },
                1000))
                << "the room's own match plays on: " << Why(creator.session);
        }
    }
}

// A browser's WebSocket player (the server tests' client) with a desktop
// room link, either one creating: the server sends no PEER, and the link goes
// from waiting to relayed and reports the browser as connected peer 0; the
// match's packets then cross both ways through the server.
TEST(NetRoomTest, ADesktopLinkPlaysABrowserThroughTheRelayAtOnce) {
    for (bool desktopCreates : {false, true}) {
        SCOPED_TRACE(desktopCreates ? "desktop creates" : "browser creates");
        test::ServerProcess server;
        ASSERT_TRUE(server.Start(QUELLOR_SERVER_PROGRAM, {}, 10000)) << server.Output();
        test::WebSocketTestClient browser;
        ASSERT_TRUE(browser.Connect(server.Port(), 3000));

        // Protocol and version are the same in both requests, as the two sides must agree to share
        // a room. This packet is used again later as the JOIN when the desktop creates.
        RoomPacket browserRequest;
        browserRequest.kind = RoomPacket::CREATE;
        browserRequest.protocol = 7;
        ASSERT_TRUE(browserRequest.SetGameVersion("9.9"));
        Platform::NetRoomRequest request;
        request.protocol = 7;
        request.gameVersion = "9.9";
        request.create = desktopCreates;
        std::string code;
        if (!desktopCreates) {
            Uint8 buffer[RoomPacket::MAX_SIZE];
            // Encode runs while the vector's arguments are worked out, so the buffer is filled
            // before its bytes are copied.
            browser.SendBinary(
                std::vector<Uint8>(buffer, buffer + browserRequest.Encode(buffer, sizeof(buffer))));
            test::WebSocketTestClient::Frame frame;
            RoomPacket created;
            ASSERT_TRUE(browser.Receive(&frame, 3000));
            ASSERT_TRUE(RoomPacket::Decode(frame.payload.data(), frame.payload.size(), &created));
            ASSERT_EQ(created.kind, RoomPacket::CREATED);
            // When the browser creates, its room must exist before the link opens, because the
            // link's request needs the code.
            request.code = code = created.code;
        }
        Platform::NetFailure failure = Platform::NET_OK;
        // The deleter closes the link on each way out, including a failed ASSERT. Declared after
        // the server and the browser, it is closed before either of them goes away.
        std::unique_ptr<Platform::NetLink, void (*)(Platform::NetLink*)> link(
            Platform::NetOpenRoom("127.0.0.1", server.Port(), request, &failure),
            Platform::NetClose);
        ASSERT_NE(link, nullptr);

        Platform::NetRoomState state;
        Platform::NetEvent event;
        bool connected = false;
        // Already true when the browser made the room; otherwise it keeps the JOIN from being sent
        // more than once.
        bool browserJoined = !desktopCreates;
        std::vector<Uint8> received;
        // Each turn empties the event queue, then reads the room's state. Up to 3000 turns of at
        // least a millisecond each make this about three seconds or more.
        for (int i = 0; i < 3000 && !connected; ++i) {
            while (Platform::NetPoll(link.get(), &event)) {
                // Once set it stays set, though other events may follow in the same turn.
                connected =
                    connected || (event.type == Platform::NetEvent::CONNECTED && event.peer == 0);
            }
            Platform::NetGetRoomState(link.get(), &state);
            if (!browserJoined && state.stage == Platform::ROOM_WAITING_FOR_PLAYER) {
                // The desktop's code is known only once its room is waiting, so the browser cannot
                // join any earlier.
                browserRequest.kind = RoomPacket::JOIN;
                ASSERT_TRUE(browserRequest.SetCode(state.code));
                Uint8 buffer[RoomPacket::MAX_SIZE];
                browser.SendBinary(std::vector<Uint8>(
                    buffer, buffer + browserRequest.Encode(buffer, sizeof(buffer))));
                browserJoined = true;
            }
            SDL_Delay(1);
        }
        ASSERT_TRUE(connected) << "stage " << state.stage << ", end " << state.end;
        EXPECT_EQ(state.stage, Platform::ROOM_RELAYED);
        EXPECT_EQ(state.end, Platform::ROOM_OPEN);

        test::WebSocketTestClient::Frame frame;
        RoomPacket packet;
        ASSERT_TRUE(browser.Receive(&frame, 3000));
        ASSERT_TRUE(RoomPacket::Decode(frame.payload.data(), frame.payload.size(), &packet));
        // The next thing the browser hears is that relaying has begun, with no PEER before it.
        EXPECT_EQ(packet.kind, RoomPacket::RELAYING);

        const std::vector<Uint8> fromDesktop = {4, 0, 0, 0, 1, 9, 8};
        Platform::NetSend(link.get(), 0, fromDesktop.data(), fromDesktop.size(), false);
        // The browser's Receive below does not poll the link, so the packet has to be pushed out
        // first.
        Platform::NetFlush(link.get());
        ASSERT_TRUE(browser.Receive(&frame, 3000));
        // The browser sees the relay's kind byte followed by the desktop's bytes unchanged: seven
        // sent, eight received.
        std::vector<Uint8> expected = {RoomPacket::RELAY};
        expected.insert(expected.end(), fromDesktop.begin(), fromDesktop.end());
        EXPECT_EQ(frame.payload, expected);

        const std::vector<Uint8> fromBrowser = {RoomPacket::RELAY, 5, 1, 2, 3};
        browser.SendBinary(fromBrowser);
        for (int i = 0; i < 3000 && received.empty(); ++i) {
            while (Platform::NetPoll(link.get(), &event)) {
                if (event.type == Platform::NetEvent::RECEIVED && event.peer == 0) {
                    // Copied at once, because the next poll writes over the event.
                    received.assign(event.data, event.data + event.size);
                }
            }
            SDL_Delay(1);
        }
        // In this direction the link strips the kind byte, so the desktop gets 5, 1, 2, 3.
        EXPECT_EQ(received, std::vector<Uint8>(fromBrowser.begin() + 1, fromBrowser.end()));
    }
}

// Protocol and version match TestConfig, so a watcher fits the rooms that the players make.
NetWatch::Config WatchConfig() {
    NetWatch::Config config;
    config.protocol = 3;
    config.gameVersion = "1.2";
    config.serverSilenceLimit = 20000;
    return config;
}

// Takes every step the watcher has, checking each against the creator's.
void TakeAll(NetWatch* watch, const NetSession& creator, Uint32* mismatches) {
    Uint16 inputs[2];
    while (watch->TakeStep(inputs)) {
        // The count already includes the step just taken: after the first one it is 1, and the
        // step is number 0.
        const Uint32 step = watch->GetStepsTaken() - 1;
        Uint16 played[2];
        creator.GetInputs(step, played);
        // A step the creator does not yet hold as final counts as a mismatch too, since a watcher
        // must not be shown inputs that could still change.
        if (step >= creator.GetFinalSteps() || played[0] != inputs[0] || played[1] != inputs[1]) {
            ++*mismatches;
        }
    }
}

// Lets a match run on before anyone watches, then follows it to its end. The watcher must get the
// early steps as well, with the same inputs as the creator played. A second watcher with a code
// nobody made must fail without disturbing the first.
TEST(NetRoomTest, ALateWatcherGetsEveryFinalStepDirectOrRelayedAndTheMatchsEnd) {
    for (bool tryDirect : {true, false}) {
        SCOPED_TRACE(tryDirect ? "direct" : "relayed");
        test::ServerProcess server;
        ASSERT_TRUE(server.Start(QUELLOR_SERVER_PROGRAM, {}, 10000));
        // Held by pointer so that each player can be destroyed in mid-test, which is how it leaves
        // the match.
        std::unique_ptr<Side> creator(new Side(TestConfig(tryDirect), 31));
        std::unique_ptr<Side> joiner(new Side(TestConfig(tryDirect), 32));
        ASSERT_TRUE(creator->session.CreateRoom("127.0.0.1", server.Port(), testTime));
        ASSERT_TRUE(RunUntil(
            nullptr, {creator.get()}, [&] { return !creator->session.GetRoomCode().empty(); },
            1000));
        const std::string code = creator->session.GetRoomCode();
        ASSERT_TRUE(joiner->session.JoinRoom("127.0.0.1", server.Port(), code, testTime));
        // More than 200 steps are final before the watcher arrives, so it has a past to catch up
        // on.
        ASSERT_TRUE(RunUntil(
            nullptr, {creator.get(), joiner.get()},
            [&] { return creator->session.GetFinalSteps() > 200; }, 5000));
        EXPECT_EQ(creator->session.GetWatchers(), 0);

        NetWatch watch(WatchConfig());
        NetWatch lost(WatchConfig());
        ASSERT_TRUE(watch.Open("127.0.0.1", server.Port(), code, testTime));
        ASSERT_TRUE(lost.Open("127.0.0.1", server.Port(), "ZZZZZZ", testTime));
        Uint32 mismatches = 0;
        // Called from inside the done conditions below, which makes it run once per frame beside
        // the players. Both watchers need this polling to get anywhere.
        const auto frame = [&] {
            watch.Poll(testTime);
            lost.Poll(testTime);
            TakeAll(&watch, creator->session, &mismatches);
        };
        // The watcher catches up with the players and follows them closely.
        ASSERT_TRUE(RunUntil(
            nullptr, {creator.get(), joiner.get()},
            [&] {
                frame();
                // Caught up: within three of the creator's batches of steps.
                return watch.GetStepsTaken() > 400 &&
                       creator->session.GetFinalSteps() - watch.GetStepsTaken() <= 15 &&
                       creator->session.GetWatchers() == 1 && joiner->session.GetWatchers() == 1 &&
                       lost.GetEnding() != NetWatch::NOT_ENDED;
            },
            5000))
            << "taken " << watch.GetStepsTaken() << ", ending " << watch.GetEnding();
        EXPECT_TRUE(watch.IsWatching());
        EXPECT_EQ(lost.GetEnding(), NetWatch::ROOM_NOT_FOUND);
        EXPECT_FALSE(lost.IsWatching());

        // The joiner leaves; the creator's match ends, it hands over its last
        // steps, and leaves too: the watcher gets them all, then the end.
        joiner.reset();
        ASSERT_TRUE(RunUntil(
            nullptr, {creator.get()},
            [&] {
                // The watcher keeps taking steps while the match winds down, and they can still be
                // compared as long as the creator exists.
                frame();
                return creator->session.GetPhase() == NetSession::ENDED;
            },
            5000));
        // The ended session gets 30 more frames to hand over its last steps. RunUntil would not do
        // here, as its condition already holds and it would return at once.
        for (int settle = 0; settle < 30; ++settle) {
            testTime += FRAME;
            creator->Frame();
            SDL_Delay(1);
        }
        // Read now, because the next line destroys the session.
        const Uint32 played = creator->session.GetFinalSteps();
        creator.reset();
        Uint16 inputs[2];
        const Uint32 start = SDL_GetTicks();
        while (watch.GetEnding() == NetWatch::NOT_ENDED && SDL_GetTicks() - start < 15000) {
            watch.Poll(testTime += FRAME);
            // The creator is gone, so the remaining steps can only be taken and counted, no longer
            // compared.
            while (watch.TakeStep(inputs)) {
            }
            SDL_Delay(2);
        }
        EXPECT_EQ(watch.GetEnding(), NetWatch::MATCH_OVER);
        if (tryDirect) {
            EXPECT_GE(watch.GetStepsTaken(), played);
        } else {
            // Relayed, the server lets the creator go as soon as the joiner
            // leaves: the steps it plays from the joiner's last inputs after
            // that (one batch at most) never reach the server.
            EXPECT_GE(watch.GetStepsTaken() + 5, played);
        }
        // Covers the steps taken while the creator was still there to compare with.
        EXPECT_EQ(mismatches, 0u);
        EXPECT_EQ(watch.GetMalformedPackets(), 0u);
    }
}

}  // namespace

#endif  // QUELLOR_SERVER_PROGRAM
