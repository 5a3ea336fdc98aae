/*
 * Checks the byte form of match packets in both directions: what a packet encodes to, which bytes
 * are read back, and which are refused. Small builders fill in packets of each shape, Encoded
 * turns them into bytes, and Decodes reads bytes against one fixed receiving window. The tests
 * cover round trips, then damaged copies of good packets, and finally packets that the encoder
 * itself must refuse to write.
 */
#include "NetPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<Uint8>;

// The receiver holds 100 of the other side's inputs and has sent 120 of its own.
NetPacket::Window TestWindow() {
    NetPacket::Window window;
    // A base of 100 with a span of 50 lets steps 50 to 150 through, both ends included.
    window.base = 100;
    window.span = 50;
    // The highest acknowledgement accepted: 120 passes and 121 is refused, as nobody can hold
    // inputs that were never sent.
    window.ackLimit = 120;
    // Six input bits are allowed, so 0x3F is the largest valid input and 0x40 is refused.
    window.inputMask = 0x3F;
    return window;
}

// Returns exactly the bytes written. Encode answers 0 for a packet it refuses, which gives an
// empty vector here.
Bytes Encoded(const NetPacket& packet) {
    Uint8 buffer[NetPacket::MAX_SIZE];
    const size_t size = packet.Encode(buffer, sizeof(buffer));
    return Bytes(buffer, buffer + size);
}

bool Decodes(const Bytes& bytes, NetPacket* out) {
    return NetPacket::Decode(bytes.data(), bytes.size(), TestWindow(), out);
}

// The protocol number has two different bytes, so the wire form shows their order. The version
// must be one that SetGameVersion accepts.
NetPacket Handshake(NetPacket::Kind kind, NetPacket::Refusal refusal, const char* version) {
    NetPacket packet;
    packet.kind = kind;
    packet.refusal = refusal;
    packet.protocol = 0x0102;
    EXPECT_TRUE(packet.SetGameVersion(version));
    return packet;
}

// Copies the inputs into the packet's own array without checking their number, so callers must
// pass at most MAX_INPUTS.
NetPacket Inputs(Uint32 ack, Uint32 first, std::vector<Uint16> inputs) {
    NetPacket packet;
    packet.kind = NetPacket::INPUTS;
    packet.ack = ack;
    packet.firstStep = first;
    packet.count = static_cast<int>(inputs.size());
    std::copy(inputs.begin(), inputs.end(), packet.inputs);
    return packet;
}

NetPacket Hash(Uint32 step, Uint64 hash) {
    NetPacket packet;
    packet.kind = NetPacket::HASH;
    packet.step = step;
    packet.hash = hash;
    return packet;
}

// Compares HELLO and INPUTS byte for byte as well, because a round trip alone would not notice a
// layout changed in the encoder and the decoder together.
TEST(NetPacketTest, EveryKindReadsBackAsWrittenInItsWireForm) {
    NetPacket out;
    const Bytes hello = Encoded(Handshake(NetPacket::HELLO, NetPacket::NONE, "1.2"));
    // Kind, refusal, protocol with its high byte first, version length, then the version's
    // characters without a terminating zero.
    EXPECT_EQ(hello, (Bytes{1, 0, 0x01, 0x02, 3, '1', '.', '2'}));
    ASSERT_TRUE(Decodes(hello, &out));
    EXPECT_EQ(out.kind, NetPacket::HELLO);
    EXPECT_EQ(out.protocol, 0x0102);
    EXPECT_STREQ(out.gameVersion, "1.2");

    ASSERT_TRUE(Decodes(Encoded(Handshake(NetPacket::REFUSE, NetPacket::MATCH_FULL, "1.2")), &out));
    EXPECT_EQ(out.kind, NetPacket::REFUSE);
    EXPECT_EQ(out.refusal, NetPacket::MATCH_FULL);

    const Bytes inputs = Encoded(Inputs(120, 99, {0x3F, 0x01}));
    // Kind, four bytes of ack, four of the first step, the count, then two bytes per input, high
    // bytes first throughout. Two inputs make 10 + 2 * 2 = 14 bytes.
    EXPECT_EQ(inputs, (Bytes{4, 0, 0, 0, 120, 0, 0, 0, 99, 2, 0, 0x3F, 0, 0x01}));
    ASSERT_TRUE(Decodes(inputs, &out));
    EXPECT_EQ(out.ack, 120u);
    EXPECT_EQ(out.firstStep, 99u);
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(out.inputs[0], 0x3F);
    EXPECT_EQ(out.inputs[1], 0x01);

    ASSERT_TRUE(Decodes(Encoded(Hash(150, 0x0123456789ABCDEFull)), &out));
    EXPECT_EQ(out.step, 150u);
    EXPECT_EQ(out.hash, 0x0123456789ABCDEFull);

    // A full load of inputs is what sets MAX_SIZE. Starting at step 60 leaves 91 steps up to the
    // window's end at 150, and the packet has to fit into them to be accepted.
    const Bytes full = Encoded(Inputs(0, 60, std::vector<Uint16>(NetPacket::MAX_INPUTS, 1)));
    EXPECT_EQ(full.size(), NetPacket::MAX_SIZE);
    EXPECT_TRUE(Decodes(full, &out));
}

// Each case damages a packet that is otherwise valid, so that the refusal comes from the damage
// named beside it.
TEST(NetPacketTest, RefusesEveryMalformedOrOutOfWindowPacket) {
    const Bytes hello = Encoded(Handshake(NetPacket::HELLO, NetPacket::NONE, "1.2"));
    const Bytes inputs = Encoded(Inputs(120, 99, {0x3F, 0x01}));
    const Bytes hash = Encoded(Hash(150, 7));
    // Takes the bytes by value, as the two helpers below do, so the good packets stay intact for
    // the later cases.
    auto with = [](Bytes bytes, size_t at, Uint8 value) {
        bytes[at] = value;
        return bytes;
    };
    auto cut = [](Bytes bytes, size_t size) {
        bytes.resize(size);
        return bytes;
    };
    auto grown = [](Bytes bytes) {
        bytes.push_back(0);
        return bytes;
    };
    // The offsets follow the wire form: in a handshake 1 is the refusal and 4 the version length;
    // in inputs 4 and 8 are the low bytes of ack and first step, and 9 is the count. Setting byte
    // 8 to 150 makes two inputs cover steps 150 and 151, one past the window.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"unknown kind 0", with(hello, 0, 0)},
        {"unknown kind 6", with(hash, 0, 6)},
        {"handshake cut in its head", cut(hello, 4)},
        {"version longer than the packet", with(hello, 4, 4)},
        {"version shorter than the packet", with(hello, 4, 2)},
        {"empty version", cut(with(hello, 4, 0), 5)},
        {"version over 15 bytes", Bytes{1,   0,   0,   1,   16,  'a', 'a', 'a', 'a', 'a', 'a',
                                        'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'}},
        {"space in the version", with(hello, 6, ' ')},
        {"control byte in the version", with(hello, 6, 0)},
        {"HELLO with a refusal", with(hello, 1, 1)},
        {"REFUSE without a reason", with(hello, 0, NetPacket::REFUSE)},
        {"REFUSE with an unknown reason", with(with(hello, 0, NetPacket::REFUSE), 1, 3)},
        {"inputs cut in the head", cut(inputs, 9)},
        {"inputs one input short", cut(inputs, inputs.size() - 2)},
        {"inputs with a byte too many", grown(inputs)},
        {"no inputs", cut(with(inputs, 9, 0), 10)},
        {"more inputs than allowed", with(inputs, 9, NetPacket::MAX_INPUTS + 1)},
        {"ack of inputs never sent", with(inputs, 4, 121)},
        {"inputs far before the window", with(inputs, 8, 49)},
        {"inputs ending past the window", with(inputs, 8, 150)},
        {"step number beyond 32 bits of window", with(inputs, 5, 0xFF)},
        {"input bit outside the mask", with(inputs, 12, 0x40)},
        {"input high byte outside the mask", with(inputs, 10, 0x01)},
        {"hash cut short", cut(hash, 12)},
        {"hash with a byte too many", grown(hash)},
        {"hash past the window", with(hash, 4, 151)},
        {"hash before the window", with(hash, 4, 49)},
        {"longer than any packet", Bytes(NetPacket::MAX_SIZE + 1, 4)},
    };
    for (const auto& c : cases) {
        NetPacket out;
        EXPECT_FALSE(Decodes(c.bytes, &out)) << c.what;
    }
    NetPacket out;
    // Together with the refusals at 49 and 150 above, these two acceptances pin the window's edges
    // to the exact step.
    EXPECT_TRUE(Decodes(with(inputs, 8, 50), &out)) << "the window's first step";
    EXPECT_TRUE(Decodes(with(inputs, 8, 149), &out)) << "ending on the window's last step";
}

// The encoder keeps the decoder's rules: it returns 0 for a packet the other side would refuse.
TEST(NetPacketTest, WritesOnlyWhatItWouldRead) {
    NetPacket packet;
    EXPECT_FALSE(packet.SetGameVersion(""));
    EXPECT_FALSE(packet.SetGameVersion("1.2 beta"));
    // Sixteen characters, one over the limit; the next line's fifteen just fit.
    EXPECT_FALSE(packet.SetGameVersion("0123456789abcdef"));
    EXPECT_TRUE(packet.SetGameVersion("0123456789abcde"));
    Uint8 buffer[NetPacket::MAX_SIZE];
    EXPECT_EQ(Inputs(0, 0, {}).Encode(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(Handshake(NetPacket::REFUSE, NetPacket::NONE, "1").Encode(buffer, sizeof(buffer)),
              0u);
    EXPECT_EQ(
        Handshake(NetPacket::HELLO, NetPacket::MATCH_FULL, "1").Encode(buffer, sizeof(buffer)), 0u);
    // A hash packet takes 1 + 4 + 8 = 13 bytes, so 12 is one short.
    EXPECT_EQ(Hash(1, 2).Encode(buffer, 12), 0u) << "a buffer too small";
}

}  // namespace
