// Finding games on the local network: the query and answer codec, and a
// beacon answering a search on the loopback (broadcast to 127.255.255.255,
// on a discovery port of the test process's own), with the malformed and
// the unasked-for dropped. Every wait is bounded in frames and real time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LanBeacon.h"
#include "LanPacket.h"
#include "LanSearch.h"
#include "LocalMachine.h"
#include "platform/NetTransport.h"

namespace {

using Bytes = std::vector<Uint8>;

// Gives each process a block of four ports, so offset must stay within 0 to 3. Process 12345 gets
// 52000 + 345 * 4 = 53380 onwards; the highest result, 52000 + 2999 * 4 + 3 = 63999, still fits in
// 16 bits. Processes whose ids differ by a multiple of 3000 share a block.
Uint16 TestPort(int offset) {
    return static_cast<Uint16>(52000 + (getpid() % 3000) * 4 + offset);
}

// Encode returns the number of bytes written, and 0 for a packet it refuses, so a refusal shows as
// an empty vector.
Bytes Encoded(const LanPacket& packet) {
    Uint8 buffer[128];
    return Bytes(buffer, buffer + packet.Encode(buffer, sizeof(buffer)));
}

// Fills in an answer that is valid as long as both strings are. The protocol's two bytes differ,
// so a swapped byte order would be noticed.
LanPacket Answer(const std::string& version, const std::string& name) {
    LanPacket packet;
    packet.kind = LanPacket::ANSWER;
    packet.protocol = 0x0102;
    packet.port = 24610;
    packet.gameVersion = version;
    packet.name = name;
    return packet;
}

TEST(LanPacketTest, QueriesAndAnswersGoThroughAndNoAnswerOutgrowsAQuery) {
    LanPacket query;
    const Bytes queryBytes = Encoded(query);
    ASSERT_EQ(queryBytes.size(), LanPacket::QUERY_SIZE);
    LanPacket out;
    ASSERT_TRUE(LanPacket::Decode(queryBytes.data(), queryBytes.size(), &out));
    EXPECT_EQ(out.kind, LanPacket::QUERY);

    const Bytes answer = Encoded(Answer("1.2", "den-pc"));
    // Four magic bytes, the kind, the protocol and the port with the high byte first (24610 is
    // 0x6022), then each string behind its length byte.
    const Bytes expected = {'Q', 'L', 'A', 'N', 41,  1,   2,   0x60, 0x22, 3,
                            '1', '.', '2', 6,   'd', 'e', 'n', '-',  'p',  'c'};
    EXPECT_EQ(answer, expected);
    ASSERT_TRUE(LanPacket::Decode(answer.data(), answer.size(), &out));
    EXPECT_EQ(out.kind, LanPacket::ANSWER);
    EXPECT_EQ(out.protocol, 0x0102);
    EXPECT_EQ(out.port, 24610);
    EXPECT_EQ(out.gameVersion, "1.2");
    EXPECT_EQ(out.name, "den-pc");

    // The longest answer there can be, and a nameless one.
    const Bytes longest = Encoded(Answer(std::string(LanPacket::MAX_VERSION_LENGTH, 'v'),
                                         std::string(LanPacket::MAX_NAME_LENGTH, 'n')));
    EXPECT_EQ(longest.size(), LanPacket::MAX_ANSWER_SIZE);
    // Queries are padded to at least the longest answer's size, so a reply is no bigger than the
    // datagram that asked for it.
    EXPECT_LE(longest.size(), queryBytes.size());
    const Bytes nameless = Encoded(Answer("1.2", ""));
    ASSERT_TRUE(LanPacket::Decode(nameless.data(), nameless.size(), &out));
    EXPECT_EQ(out.name, "");
}

TEST(LanPacketTest, WhatDecodeWouldRefuseIsNeitherEncodedNorDecoded) {
    // Not encoded: each would make an answer Decode refuses, or a longer one.
    const LanPacket unencodable[] = {
        Answer("", "box"),
        Answer("1 2", "box"),
        Answer(std::string(16, 'v'), "box"),
        Answer("1.2", std::string(33, 'n')),
        Answer("1.2", "tab\there"),
    };
    for (const LanPacket& packet : unencodable) {
        EXPECT_TRUE(Encoded(packet).empty()) << packet.gameVersion << " / " << packet.name;
    }
    LanPacket portless = Answer("1.2", "box");
    portless.port = 0;
    EXPECT_TRUE(Encoded(portless).empty());

    const Bytes query = Encoded(LanPacket());
    const Bytes answer = Encoded(Answer("1.2", "box"));
    auto changed = [](Bytes bytes, size_t at, Uint8 value) {
        bytes[at] = value;
        return bytes;
    };
    // Also lengthens: resize fills up with zeros. A query with one byte more is thus still
    // zero-padded, and only its length is wrong.
    auto cut = [](Bytes bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    // The offsets count into the 17-byte answer for "1.2" and "box": port at 7 and 8, version
    // length at 9, version from 10, name length at 13, name from 14. Cutting it to 10 bytes leaves
    // a version length of 3 with no version behind it.
    const struct {
        const char* what;
        Bytes bytes;
    } malformed[] = {
        {"empty", {}},
        {"short of a kind", {'Q', 'L', 'A', 'N'}},
        {"wrong magic", changed(query, 0, 'X')},
        {"unknown kind", changed(query, 4, 42)},
        {"query cut short", cut(query, LanPacket::QUERY_SIZE - 1)},
        {"query with a byte more", cut(query, LanPacket::QUERY_SIZE + 1)},
        {"query padded with other than zeros", changed(query, 40, 1)},
        {"answer cut short", cut(answer, answer.size() - 1)},
        {"answer with a byte more", cut(answer, answer.size() + 1)},
        {"answer of port 0", changed(changed(answer, 7, 0), 8, 0)},
        {"version length past the end", changed(answer, 9, 60)},
        {"empty version", changed(answer, 9, 0)},
        {"space in the version", changed(answer, 11, ' ')},
        {"control byte in the name", changed(answer, 14, 7)},
        {"byte above ASCII in the name", changed(answer, 14, 0xC3)},
        {"header of an answer alone", cut(answer, 10)},
    };
    for (const auto& c : malformed) {
        LanPacket out;
        // The empty row passes size 0 and possibly a null pointer, so the size must be judged
        // before a byte is read.
        EXPECT_FALSE(LanPacket::Decode(c.bytes.data(), c.bytes.size(), &out)) << c.what;
    }
    // Works byte by byte: the two bytes of the accented letter become two question marks and the
    // tab a third. The result is cut to 32 bytes, here 9 + 23, since a name of 33 is refused by
    // Encode.
    EXPECT_EQ(LanPacket::CleanName(std::string("caf\xc3\xa9\tbox") + std::string(40, 'x')),
              "caf??"
              "?box" +
                  std::string(23, 'x'));
}

// Runs the search (and the beacons) for frames of 10 ms until done, for 3 s
// of real time at most.
bool RunUntil(LanSearch* search, std::vector<LanBeacon*> beacons,
              const std::function<bool()>& done) {
    // The unsigned difference of ticks stays right even if the counter wraps round.
    const Uint32 start = SDL_GetTicks();
    // The condition is asked before the time limit, so one already met succeeds without running a
    // frame.
    while (!done()) {
        if (SDL_GetTicks() - start > 3000) {
            return false;
        }
        // The beacons go first, so a query the search sends in this frame is answered in the next
        // one at the earliest.
        for (LanBeacon* beacon : beacons) {
            beacon->Answer();
        }
        search->Run(SDL_GetTicks());
        SDL_Delay(10);
    }
    return true;
}

TEST(LanDiscoveryTest, ASearchFindsEveryBeaconOnItsPortOnceAndNothingElse) {
    const Uint16 discovery = TestPort(0);
    LanBeacon first;
    LanBeacon second;
    LanBeacon elsewhere;
    // Two beacons share one discovery port, as two games on one machine would, so Open must allow
    // the port to be taken twice. The third listens on another port and must not hear the query.
    ASSERT_TRUE(first.Open(discovery, 4001, 7, "1.2", "first box"));
    ASSERT_TRUE(second.Open(discovery, 4002, 7, "1.3", "second\tbox"));
    ASSERT_TRUE(elsewhere.Open(TestPort(1), 4003, 7, "1.2", "elsewhere"));

    LanSearch search;
    ASSERT_TRUE(search.Open("127.255.255.255", discovery));
    ASSERT_TRUE(RunUntil(&search, {&first, &second, &elsewhere},
                         [&] { return search.GetGames().size() >= 2; }));
    // Further queries, answered again, list no game twice.
    const Uint32 start = SDL_GetTicks();
    // Runs for a stretch of time rather than for a result, so the return value is not used. Two
    // intervals leave room for at least one further query.
    RunUntil(&search, {&first, &second, &elsewhere},
             [&] { return SDL_GetTicks() - start > 2 * LanSearch::QUERY_INTERVAL; });
    EXPECT_GE(first.GetAnswered(), 2);
    ASSERT_EQ(search.GetGames().size(), 2u);
    std::vector<LanSearch::Game> games = search.GetGames();
    // Answers may arrive in either order, so a copy of the list is sorted by port before its
    // entries are compared.
    std::sort(games.begin(), games.end(),
              [](const LanSearch::Game& a, const LanSearch::Game& b) { return a.port < b.port; });
    EXPECT_EQ(games[0].address, "127.0.0.1");
    EXPECT_EQ(games[0].port, 4001);
    EXPECT_EQ(games[0].protocol, 7);
    EXPECT_EQ(games[0].gameVersion, "1.2");
    EXPECT_EQ(games[0].name, "first box");
    EXPECT_EQ(games[1].port, 4002);
    EXPECT_EQ(games[1].gameVersion, "1.3");
    // A tab cannot be encoded in a name, so it goes out as a question mark instead of silencing
    // the beacon.
    EXPECT_EQ(games[1].name, "second?box");
    EXPECT_EQ(elsewhere.GetAnswered(), 0);
    EXPECT_EQ(search.GetMalformed(), 0);

    // A closed beacon is found no more by a new search.
    second.Close();
    LanSearch again;
    ASSERT_TRUE(again.Open("127.255.255.255", discovery));
    ASSERT_TRUE(RunUntil(&again, {&first, &second}, [&] { return !again.GetGames().empty(); }));
    // Expected to run out its three seconds, giving a second game the time to turn up. The closed
    // beacon stays in the list, so Answer must cope with being called on it.
    RunUntil(&again, {&first, &second}, [&] { return again.GetGames().size() > 1; });
    ASSERT_EQ(again.GetGames().size(), 1u);
    EXPECT_EQ(again.GetGames()[0].port, 4001);
}

TEST(LanDiscoveryTest, ABeaconAnswersOnlyWholeQueriesWithNoMoreBytesThanTheyHad) {
    const Uint16 discovery = TestPort(2);
    LanBeacon beacon;
    ASSERT_TRUE(beacon.Open(discovery, 4001, 7, "1.2", "box"));
    Platform::NetFailure failure = Platform::NET_OK;
    // Port 0 lets the system pick a free one, which keeps the prober off the discovery port.
    Platform::NetDatagrams* prober = Platform::NetDatagramOpen(0, &failure);
    ASSERT_NE(prober, nullptr);
    const Bytes query = Encoded(LanPacket());
    // Just the magic and the kind: the start of a true query without its padding.
    const Bytes unpadded(query.begin(), query.begin() + 5);
    LanPacket expected = Answer("1.2", "box");
    expected.protocol = 7;
    expected.port = 4001;
    const Bytes answer = Encoded(expected);
    // The two datagrams to be ignored go ahead of the real query. A reply to either would be
    // received first or would raise the answer count above 1.
    for (const Bytes* bytes : {&unpadded, &answer}) {
        ASSERT_TRUE(Platform::NetDatagramSend(prober, "127.0.0.1", discovery, bytes->data(),
                                              bytes->size()));
    }
    ASSERT_TRUE(
        Platform::NetDatagramSend(prober, "127.0.0.1", discovery, query.data(), query.size()));
    Uint8 buffer[128];
    std::string from;
    Uint16 fromPort = 0;
    size_t size = 0;
    const Uint32 start = SDL_GetTicks();
    // A size of 0 means nothing has arrived yet, so the loop ends at the first datagram or after
    // three seconds.
    while (size == 0 && SDL_GetTicks() - start < 3000) {
        beacon.Answer();
        SDL_Delay(10);
        size = Platform::NetDatagramReceive(prober, buffer, sizeof(buffer), &from, &fromPort);
    }
    ASSERT_EQ(Bytes(buffer, buffer + size), answer) << "the one whole query's answer";
    // The answer must leave from the socket that took the query; the game's own port, 4001,
    // travels inside the packet.
    EXPECT_EQ(fromPort, discovery);
    EXPECT_EQ(beacon.GetAnswered(), 1);
    // A pause and one more call give a late second reply its chance before its absence is checked.
    SDL_Delay(50);
    beacon.Answer();
    EXPECT_EQ(Platform::NetDatagramReceive(prober, buffer, sizeof(buffer), &from, &fromPort), 0u);
    Platform::NetDatagramClose(prober);
}

TEST(LanDiscoveryTest, ASearchDropsAndCountsWhatIsNoAnswer) {
    // A false beacon: it answers the query with garbage, a query, an answer
    // cut short and one true answer.
    const Uint16 discovery = TestPort(3);
    Platform::NetFailure failure = Platform::NET_OK;
    // Bound to the discovery port itself, so the search's broadcast arrives here along with the
    // address and port to reply to.
    Platform::NetDatagrams* liar = Platform::NetDatagramOpen(discovery, &failure);
    ASSERT_NE(liar, nullptr);
    LanSearch search;
    ASSERT_TRUE(search.Open("127.255.255.255", discovery));
    Uint8 buffer[128];
    std::string from;
    Uint16 fromPort = 0;
    size_t size = 0;
    const Uint32 start = SDL_GetTicks();
    while (size == 0 && SDL_GetTicks() - start < 3000) {
        search.Run(SDL_GetTicks());
        SDL_Delay(10);
        size = Platform::NetDatagramReceive(liar, buffer, sizeof(buffer), &from, &fromPort);
    }
    ASSERT_EQ(size, LanPacket::QUERY_SIZE);
    const Bytes answer = Encoded(Answer("1.2", "box"));
    // The true answer goes last, so waiting for its game to be listed also waits for the three
    // before it.
    const Bytes replies[] = {Bytes{0xFF, 0}, Encoded(LanPacket()),
                             Bytes(answer.begin(), answer.end() - 1), answer};
    for (const Bytes& reply : replies) {
        ASSERT_TRUE(Platform::NetDatagramSend(liar, from, fromPort, reply.data(), reply.size()));
    }
    ASSERT_TRUE(RunUntil(&search, {}, [&] { return search.GetGames().size() == 1; }));
    // The query counts as well: it is well formed, but it is no answer.
    EXPECT_EQ(search.GetMalformed(), 3);
    EXPECT_EQ(search.GetGames()[0].name, "box");
    Platform::NetDatagramClose(liar);
}

TEST(LocalMachineTest, AddressesAreDottedIpv4OutsideTheLoopbackEachOnce) {
    // The old entry must be gone afterwards, as it would fail the address check below.
    std::vector<std::string> addresses = {"left over"};
    ASSERT_TRUE(LocalMachine::GetAddresses(&addresses));
    for (size_t i = 0; i < addresses.size(); ++i) {
        const std::string& address = addresses[i];
        unsigned a = 0, b = 0, c = 0, d = 0;
        char end = 0;
        // The trailing %c catches anything after the fourth number: a clean address converts 4
        // items, one with extra text 5. An empty list passes, as on a machine with the loopback
        // alone.
        EXPECT_EQ(std::sscanf(address.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &end), 4)
            << address;
        EXPECT_TRUE(a <= 255 && b <= 255 && c <= 255 && d <= 255) << address;
        EXPECT_NE(a, 127u) << address;
        // The count includes the entry itself, so 1 means there is no duplicate.
        EXPECT_EQ(std::count(addresses.begin(), addresses.end(), address), 1) << address;
    }
    EXPECT_FALSE(LocalMachine::GetName().empty());
}

}  // namespace
