/*
 * Checks RoomPacket against exact bytes in both directions: Encode must produce the listed wire
 * form, and Decode must read it back and refuse the malformed variants. Request, Peer, Simple and
 * Steps build packets, Encoded turns one into bytes, and Decodes parses bytes into a packet.
 * Numbers of several bytes go high byte first, and the requests CREATE, JOIN and WATCH are filled
 * with zeros up to MIN_REQUEST_SIZE. Encode reports a refusal by returning 0, so a packet it would
 * not write comes out of Encoded as an empty vector.
 */
#include "RoomPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<Uint8>;

const RoomPacket::Candidate LOOPBACK = {0x7F000001, 24610};
const RoomPacket::Candidate HOME = {0xC0A80102, 24611};

Bytes Encoded(const RoomPacket& packet) {
    Uint8 buffer[RoomPacket::MAX_SIZE];
    const size_t size = packet.Encode(buffer, sizeof(buffer));
    return Bytes(buffer, buffer + size);
}

// For a RELAY the payload in out points into bytes, so the vector has to outlive any use of it.
bool Decodes(const Bytes& bytes, RoomPacket* out) {
    return RoomPacket::Decode(bytes.data(), bytes.size(), out);
}

// Protocol 0x0102 has two different bytes, so a swapped order would show. Only a JOIN gets a code
// here; a WATCH needs its own SetCode call. The candidates are copied without a bounds check, so
// callers must pass no more than the packet's array holds.
RoomPacket Request(RoomPacket::Kind kind, const char* version,
                   std::vector<RoomPacket::Candidate> candidates) {
    RoomPacket packet;
    packet.kind = kind;
    packet.protocol = 0x0102;
    EXPECT_TRUE(packet.SetGameVersion(version));
    if (kind == RoomPacket::JOIN) {
        EXPECT_TRUE(packet.SetCode("AB23XZ"));
    }
    packet.candidateCount = static_cast<int>(candidates.size());
    std::copy(candidates.begin(), candidates.end(), packet.candidates);
    return packet;
}

RoomPacket Peer(std::vector<RoomPacket::Candidate> candidates) {
    RoomPacket packet;
    packet.kind = RoomPacket::PEER;
    packet.candidateCount = static_cast<int>(candidates.size());
    std::copy(candidates.begin(), candidates.end(), packet.candidates);
    return packet;
}

// Sets nothing but the kind. That is complete for the one-byte kinds; REFUSED, RELAY and CREATED
// still need their fields, or Encode returns 0.
RoomPacket Simple(RoomPacket::Kind kind) {
    RoomPacket packet;
    packet.kind = kind;
    return packet;
}

// For forms shorter than the minimum only: resize would cut a longer one.
Bytes Padded(Bytes bytes) {
    bytes.resize(RoomPacket::MIN_REQUEST_SIZE, 0);
    return bytes;
}

TEST(RoomPacketTest, EveryKindReadsBackAsWrittenInItsWireForm) {
    // One packet takes the decodes in turn, so a field that Decode failed to set would keep its
    // earlier value; the JOIN's candidate count of 0, for one, follows a 1.
    RoomPacket out;
    const Bytes create = Encoded(Request(RoomPacket::CREATE, "1.2", {LOOPBACK}));
    // In bytes: kind 1, protocol 2, version length 1, version 3, count 1, host 4 and port 2 make
    // 14, and 18 zeros fill the packet up to 32.
    EXPECT_EQ(create, Padded({20, 0x01, 0x02, 3, '1', '.', '2', 1, 127, 0, 0, 1, 0x60, 0x22}));
    ASSERT_TRUE(Decodes(create, &out));
    EXPECT_EQ(out.kind, RoomPacket::CREATE);
    EXPECT_EQ(out.protocol, 0x0102);
    EXPECT_STREQ(out.gameVersion, "1.2");
    ASSERT_EQ(out.candidateCount, 1);
    EXPECT_EQ(out.candidates[0].host, LOOPBACK.host);
    EXPECT_EQ(out.candidates[0].port, LOOPBACK.port);

    const Bytes join = Encoded(Request(RoomPacket::JOIN, "1.2", {}));
    EXPECT_EQ(join, Padded({21, 0x01, 0x02, 3, '1', '.', '2', 'A', 'B', '2', '3', 'X', 'Z', 0}));
    ASSERT_TRUE(Decodes(join, &out));
    EXPECT_EQ(out.kind, RoomPacket::JOIN);
    EXPECT_STREQ(out.code, "AB23XZ");
    EXPECT_EQ(out.candidateCount, 0);

    // A request long enough by its own fields carries no padding.
    const Bytes longJoin =
        Encoded(Request(RoomPacket::JOIN, "0123456789abcde", {LOOPBACK, HOME, LOOPBACK, HOME}));
    EXPECT_EQ(longJoin.size(), 1u + 2 + 1 + 15 + 6 + 1 + 4 * 6);
    ASSERT_TRUE(Decodes(longJoin, &out));
    EXPECT_EQ(out.candidateCount, 4);
    EXPECT_EQ(out.candidates[3].host, HOME.host);

    RoomPacket created = Simple(RoomPacket::CREATED);
    ASSERT_TRUE(created.SetCode("zz9k2m"));
    EXPECT_EQ(Encoded(created), (Bytes{22, 'Z', 'Z', '9', 'K', '2', 'M'}));

    const Bytes peer = Encoded(Peer({HOME, LOOPBACK, LOOPBACK, HOME, HOME}));
    // One kind byte, one count byte and 5 * 6 for the candidates make 32, exactly the minimum
    // request size.
    EXPECT_EQ(peer.size(), RoomPacket::MIN_REQUEST_SIZE) << "the largest PEER";
    ASSERT_TRUE(Decodes(peer, &out));
    EXPECT_EQ(out.candidateCount, 5);
    EXPECT_EQ(out.candidates[0].host, HOME.host);
    EXPECT_EQ(out.candidates[1].port, LOOPBACK.port);

    RoomPacket refused = Simple(RoomPacket::REFUSED);
    refused.reason = RoomPacket::VERSION;
    EXPECT_EQ(Encoded(refused), (Bytes{24, 5}));

    const Uint8 match[] = {4, 0, 0, 0, 1};
    RoomPacket relay = Simple(RoomPacket::RELAY);
    // The packet holds only this pointer, so match has to live until Encode has copied it behind
    // the kind byte.
    relay.payload = match;
    relay.payloadSize = sizeof(match);
    const Bytes relayed = Encoded(relay);
    EXPECT_EQ(relayed, (Bytes{27, 4, 0, 0, 0, 1}));
    ASSERT_TRUE(Decodes(relayed, &out));
    ASSERT_EQ(out.payloadSize, sizeof(match));
    EXPECT_EQ(out.payload, relayed.data() + 1) << "the payload is borrowed, not copied";

    for (RoomPacket::Kind kind : {RoomPacket::ECHO, RoomPacket::ECHOED}) {
        RoomPacket echo = Simple(kind);
        echo.stamp = 0x01020304;
        const Bytes stamped = Encoded(echo);
        EXPECT_EQ(stamped, (Bytes{kind, 1, 2, 3, 4}));
        ASSERT_TRUE(Decodes(stamped, &out));
        EXPECT_EQ(out.kind, kind);
        EXPECT_EQ(out.stamp, 0x01020304u);
    }

    for (RoomPacket::Kind kind :
         {RoomPacket::RELAY_ASK, RoomPacket::RELAYING, RoomPacket::DIRECT, RoomPacket::STOPPING}) {
        EXPECT_EQ(Encoded(Simple(kind)), Bytes{kind});
        ASSERT_TRUE(Decodes(Bytes{kind}, &out));
        EXPECT_EQ(out.kind, kind);
    }
}

// Padding is what keeps this rule. Without it the smallest CREATE would be 6 bytes against 7 for
// CREATED, and the smallest JOIN 12 bytes against 32 for the largest PEER. With it the last two
// are equal at 32, so a sixth candidate in a PEER would need a larger minimum.
TEST(RoomPacketTest, NoAnswerIsLargerThanTheRequestThatCausesIt) {
    const size_t smallestCreate = Encoded(Request(RoomPacket::CREATE, "1", {})).size();
    const size_t smallestJoin = Encoded(Request(RoomPacket::JOIN, "1", {})).size();
    RoomPacket created = Simple(RoomPacket::CREATED);
    ASSERT_TRUE(created.SetCode("222222"));
    const size_t largestPeer = Encoded(Peer({HOME, HOME, HOME, HOME, HOME})).size();
    EXPECT_GE(smallestCreate, Encoded(created).size());
    EXPECT_GE(smallestJoin, largestPeer);
}

TEST(RoomPacketTest, RefusesEveryMalformedPacket) {
    const Bytes create = Encoded(Request(RoomPacket::CREATE, "1.2", {LOOPBACK}));
    const Bytes join = Encoded(Request(RoomPacket::JOIN, "1.2", {HOME}));
    const Bytes longJoin =
        Encoded(Request(RoomPacket::JOIN, "0123456789abcde", {LOOPBACK, HOME, LOOPBACK, HOME}));
    const Bytes peer = Encoded(Peer({HOME, LOOPBACK}));
    const Bytes created = {22, 'A', 'B', 'C', 'D', 'E', 'F'};
    auto with = [](Bytes bytes, size_t at, Uint8 value) {
        bytes[at] = value;
        return bytes;
    };
    auto cut = [](Bytes bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    // The added byte is zero, which shows that zeros past the expected size are refused too and
    // not taken for more padding.
    auto grown = [](Bytes bytes) {
        bytes.push_back(0);
        return bytes;
    };
    // In create: kind 0, protocol 1-2, version length 3, version 4-6,
    // count 7, candidate 8-13 (host 8-11, port 12-13), padding after.
    // In join: the code at 7-12, count 13, candidate 14-19.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"unknown kind 19", with(create, 0, 19)},
        {"echo without its stamp", Bytes{30}},
        {"echo a byte short", Bytes{30, 0, 0, 1}},
        {"echoed with a byte too many", Bytes{31, 0, 0, 0, 1, 0}},
        {"unknown kind 36", Bytes{36}},
        {"a match packet's kind", with(create, 0, 4)},
        {"create without its padding", cut(create, 14)},
        {"create with a byte too many", grown(create)},
        {"create padded with a non-zero byte", with(create, 20, 1)},
        {"create cut in the version", Bytes{20, 0, 1, 3, '1'}},
        {"empty version", with(create, 3, 0)},
        {"version over 15 bytes", with(longJoin, 3, 16)},
        {"space in the version", with(create, 5, ' ')},
        {"control byte in the version", with(create, 5, 0x7F)},
        {"five candidates in a create", with(create, 7, 5)},
        {"more candidates than the packet holds", with(create, 7, 4)},
        {"candidate 0.x.x.x", with(create, 8, 0)},
        {"multicast candidate", with(create, 8, 224)},
        {"broadcast candidate", with(with(with(with(create, 8, 255), 9, 255), 10, 255), 11, 255)},
        {"candidate port 0", with(with(create, 12, 0), 13, 0)},
        {"code with a 0", with(join, 7, '0')},
        {"code with an O", with(join, 8, 'O')},
        {"code with a 1", with(join, 9, '1')},
        {"code with an I", with(join, 10, 'I')},
        {"code in lower case on the wire", with(join, 11, 'b')},
        {"code with a null", with(join, 12, 0)},
        {"join with a byte too many", grown(longJoin)},
        {"join a byte short", cut(longJoin, longJoin.size() - 1)},
        {"created with a short code", cut(created, 6)},
        {"created with a byte too many", grown(created)},
        {"created with a bad character", with(created, 3, '-')},
        {"peer without candidates", Bytes{23, 0}},
        {"peer with six candidates", with(peer, 1, 6)},
        {"peer cut in a candidate", cut(peer, peer.size() - 1)},
        {"peer with a byte too many", grown(peer)},
        {"peer with a multicast address", with(peer, 2, 239)},
        {"refused without a reason", Bytes{24}},
        {"refused with reason 0", Bytes{24, 0}},
        {"refused with reason 6", Bytes{24, 6}},
        {"refused with a byte too many", Bytes{24, 1, 0}},
        {"relay without a payload", Bytes{27}},
        {"relay over the largest match packet", Bytes(RoomPacket::MAX_SIZE + 1, 27)},
        {"relay ask with a byte", Bytes{25, 0}},
        {"relaying with a byte", Bytes{26, 0}},
        {"direct with a byte", Bytes{28, 1}},
        {"stopping with a byte", Bytes{29, 0}},
    };
    for (const auto& c : cases) {
        RoomPacket out;
        EXPECT_FALSE(Decodes(c.bytes, &out)) << c.what;
    }
    RoomPacket out;
    // This is MAX_SIZE bytes of value 27: a RELAY kind byte followed by payload. Together with the
    // refused MAX_SIZE + 1 above, and 223 here against the refused 224, it fixes both limits from
    // either side.
    EXPECT_TRUE(Decodes(Bytes(RoomPacket::MAX_SIZE, 27), &out)) << "the largest relay";
    EXPECT_TRUE(Decodes(with(create, 8, 223), &out)) << "the last unicast block";
}

// Builds the index into both words of a step, so that steps and words can be told apart: step 1
// holds 0x101 and 0x8001. count must not exceed MAX_STEPS, since the loop writes into the packet's
// array; 0 is allowed and gives a packet that Encode refuses.
RoomPacket Steps(Uint32 first, int count) {
    RoomPacket packet = Simple(RoomPacket::STEPS);
    packet.firstStep = first;
    packet.stepCount = count;
    for (int i = 0; i < count; ++i) {
        packet.steps[i][0] = static_cast<Uint16>(0x100 + i);
        packet.steps[i][1] = static_cast<Uint16>(0x8000 | i);
    }
    return packet;
}

TEST(RoomPacketTest, WatchingKindsReadBackAsWrittenAndRefuseTheMalformed) {
    RoomPacket watch = Request(RoomPacket::WATCH, "1.2", {});
    ASSERT_TRUE(watch.SetCode("AB23XZ"));
    const Bytes watchBytes = Encoded(watch);
    // A WATCH has no candidate count: 13 bytes of fields, then zeros. That is why a 1 at index 13,
    // which in a JOIN would be the count, is refused below as non-zero padding.
    EXPECT_EQ(watchBytes, Padded({32, 0x01, 0x02, 3, '1', '.', '2', 'A', 'B', '2', '3', 'X', 'Z'}));
    RoomPacket out;
    ASSERT_TRUE(Decodes(watchBytes, &out));
    EXPECT_EQ(out.kind, RoomPacket::WATCH);
    EXPECT_EQ(out.protocol, 0x0102);
    EXPECT_STREQ(out.gameVersion, "1.2");
    EXPECT_STREQ(out.code, "AB23XZ");

    const Bytes steps = Encoded(Steps(0x01020304, 2));
    // Kind, four bytes for the first step's number, one for the count, then four per step: 6 + 2 *
    // 4 = 14 bytes.
    EXPECT_EQ(steps, (Bytes{34, 1, 2, 3, 4, 2, 1, 0, 0x80, 0, 1, 1, 0x80, 1}));
    ASSERT_TRUE(Decodes(steps, &out));
    EXPECT_EQ(out.firstStep, 0x01020304u);
    ASSERT_EQ(out.stepCount, 2);
    EXPECT_EQ(out.steps[1][0], 0x101);
    EXPECT_EQ(out.steps[1][1], 0x8001);
    const Bytes longest = Encoded(Steps(7, RoomPacket::MAX_STEPS));
    // An empty result would pass this check as well; the decode after it is what proves that the
    // longest packet was written.
    EXPECT_LE(longest.size(), RoomPacket::MAX_SIZE);
    ASSERT_TRUE(Decodes(longest, &out));
    EXPECT_EQ(out.steps[RoomPacket::MAX_STEPS - 1][1], 0x8000 | (RoomPacket::MAX_STEPS - 1));

    RoomPacket watchers = Simple(RoomPacket::WATCHERS);
    watchers.watchers = 0x0120;
    EXPECT_EQ(Encoded(watchers), (Bytes{35, 1, 0x20}));
    ASSERT_TRUE(Decodes(Encoded(watchers), &out));
    EXPECT_EQ(out.watchers, 0x0120);
    EXPECT_EQ(Encoded(Simple(RoomPacket::WATCHING)), Bytes{33});

    Bytes tooMany = Encoded(Steps(0, RoomPacket::MAX_STEPS));
    // The count is raised by one and four bytes are added for that step, so the length agrees with
    // the count and the refusal cannot come from a missing step.
    tooMany[5] = RoomPacket::MAX_STEPS + 1;
    tooMany.insert(tooMany.end(), 4, 0);
    Bytes watchWithCandidate = watchBytes;
    watchWithCandidate[13] = 1;
    Bytes lowerCode = watchBytes;
    lowerCode[8] = 'b';
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"watch without its padding", Bytes(watchBytes.begin(), watchBytes.begin() + 13)},
        {"watch with non-zero padding", watchWithCandidate},
        {"watch with a lower-case code", lowerCode},
        {"watch cut in the code", Bytes{32, 0, 1, 1, '1', 'A', 'B'}},
        {"watching with a byte", Bytes{33, 0}},
        {"steps without steps", Bytes{34, 0, 0, 0, 0, 0}},
        {"steps cut in a step", Bytes(steps.begin(), steps.end() - 1)},
        {"steps with a byte too many",
         [&] {
             Bytes b = steps;
             b.push_back(0);
             return b;
         }()},
        {"steps over the most a packet carries", tooMany},
        {"steps without a count", Bytes{34, 0, 0, 0, 1}},
        {"watchers cut short", Bytes{35, 1}},
        {"watchers with a byte too many", Bytes{35, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Decodes(c.bytes, &out)) << c.what;
    }
    Uint8 buffer[RoomPacket::MAX_SIZE];
    EXPECT_EQ(Steps(0, 0).Encode(buffer, sizeof(buffer)), 0u);
    RoomPacket overfull = Steps(0, RoomPacket::MAX_STEPS);
    // Set by hand, because Steps itself would write past the array with this count.
    overfull.stepCount = RoomPacket::MAX_STEPS + 1;
    EXPECT_EQ(overfull.Encode(buffer, sizeof(buffer)), 0u);
    RoomPacket badCode = watch;
    // Written straight into the field, since SetCode would not accept the 0; Encode checks the
    // code again by itself.
    std::strcpy(badCode.code, "AB23X0");
    EXPECT_EQ(badCode.Encode(buffer, sizeof(buffer)), 0u);
}

TEST(RoomPacketTest, WritesOnlyWhatItWouldRead) {
    RoomPacket packet;
    // A code has exactly six characters from a limited set. Lower case is accepted and stored as
    // upper case, but an o is refused just like a 0.
    EXPECT_FALSE(packet.SetCode("AB23X"));
    EXPECT_FALSE(packet.SetCode("AB23XZ2"));
    EXPECT_FALSE(packet.SetCode("AB23X0"));
    EXPECT_FALSE(packet.SetCode("ab23xo"));
    EXPECT_TRUE(packet.SetCode("ab23xz"));
    EXPECT_STREQ(packet.code, "AB23XZ");
    EXPECT_FALSE(packet.SetGameVersion("1.2 beta"));
    EXPECT_STREQ(packet.gameVersion, "") << "nothing set on failure";

    Uint8 buffer[RoomPacket::MAX_SIZE];
    RoomPacket join = Request(RoomPacket::JOIN, "1", {});
    std::strcpy(join.code, "ab23xz");
    EXPECT_EQ(join.Encode(buffer, sizeof(buffer)), 0u) << "a code not in its wire spelling";
    RoomPacket create = Request(RoomPacket::CREATE, "1", {LOOPBACK});
    create.candidateCount = RoomPacket::MAX_CANDIDATES + 1;
    EXPECT_EQ(create.Encode(buffer, sizeof(buffer)), 0u);
    // Back to a valid count, so that the port of 0 is the only reason left for the refusal.
    create.candidateCount = 1;
    create.candidates[0].port = 0;
    EXPECT_EQ(create.Encode(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(Peer({}).Encode(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(Simple(RoomPacket::REFUSED).Encode(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(Simple(RoomPacket::RELAY).Encode(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(Simple(RoomPacket::CREATED).Encode(buffer, sizeof(buffer)), 0u);
    // The fields take just 6 bytes, but the room for the padding counts as well.
    EXPECT_EQ(Request(RoomPacket::CREATE, "1", {}).Encode(buffer, RoomPacket::MIN_REQUEST_SIZE - 1),
              0u)
        << "a buffer too small for the padding";
    const Uint8 match[] = {5, 1};
    RoomPacket relay = Simple(RoomPacket::RELAY);
    relay.payload = match;
    relay.payloadSize = sizeof(match);
    EXPECT_EQ(relay.Encode(buffer, 2), 0u);
    // match holds two bytes, so this size has to be refused before anything is copied from it.
    relay.payloadSize = RoomPacket::MAX_PAYLOAD + 1;
    EXPECT_EQ(relay.Encode(buffer, sizeof(buffer)), 0u);
}

}  // namespace
