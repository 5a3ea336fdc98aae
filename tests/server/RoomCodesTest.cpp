/*
 * Checks how room codes are drawn, looked up and released. The first test replaces the random
 * source with a fixed list of numbers, so each expected code can be worked out by hand; the second
 * uses the default source and looks at a thousand codes as a set.
 */
#include "RoomCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "RoomPacket.h"

namespace {

// Hands out the numbers of script in turn (4 bytes each), then fails.
const Uint32* script = nullptr;
size_t scriptLeft = 0;

// Fails on any size but four bytes, so a RoomCodes that drew differently would fail its first
// Issue.
bool Scripted(void* buffer, size_t size) {
    if (size != sizeof(Uint32) || scriptLeft == 0) {
        return false;
    }
    std::memcpy(buffer, script, sizeof(Uint32));
    ++script;
    --scriptLeft;
    return true;
}

// Only the low 30 bits count, five for each of six characters. 0xC0000000 leaves 0, so room 5 gets
// "222222". 0x40000000 also leaves 0, which is in use, so room 7 takes the next draw, 30 set bits:
// "ZZZZZZ". Room 8 finds the script empty.
TEST(RoomCodesTest, DrawsThirtyBitsIntoCodesAndRedrawsOneInUse) {
    // The high bits are not the code's; 0 is "222222", 31 is "22222Z".
    const Uint32 draws[] = {0xC0000000u, 0x0000001Fu, 0x40000000u, 0x3FFFFFFFu};
    script = draws;
    scriptLeft = 4;
    RoomCodes codes(Scripted);
    char code[RoomPacket::CODE_LENGTH + 1];
    ASSERT_TRUE(codes.Issue(5, code, sizeof(code)));
    EXPECT_STREQ(code, "222222");
    ASSERT_TRUE(codes.Issue(6, code, sizeof(code)));
    EXPECT_STREQ(code, "22222Z");
    ASSERT_TRUE(codes.Issue(7, code, sizeof(code))) << "the third draw is taken: a fourth";
    EXPECT_STREQ(code, "ZZZZZZ");
    EXPECT_FALSE(codes.Issue(8, code, sizeof(code))) << "the source failed";
    EXPECT_EQ(codes.Count(), 3u);

    EXPECT_EQ(codes.Find("22222Z"), 6);
    EXPECT_EQ(codes.Find("zzzzzz"), 7) << "either case";
    EXPECT_EQ(codes.Find("22222Y"), -1);
    EXPECT_EQ(codes.Find("22222"), -1);
    EXPECT_EQ(codes.Find("2222220"), -1);
    EXPECT_EQ(codes.Find("O22222"), -1);
    codes.Release("zzzzzz");
    EXPECT_EQ(codes.Find("ZZZZZZ"), -1);
    EXPECT_EQ(codes.Count(), 2u);
}

TEST(RoomCodesTest, SystemCodesAreValidAndDistinct) {
    RoomCodes codes;
    std::set<std::string> seen;
    std::set<char> characters;
    for (int room = 0; room < 1000; ++room) {
        char code[RoomPacket::CODE_LENGTH + 1];
        ASSERT_TRUE(codes.Issue(room, code, sizeof(code)));
        RoomPacket packet;
        EXPECT_TRUE(packet.SetCode(code)) << code;
        EXPECT_STREQ(packet.code, code) << "upper case already";
        seen.insert(code);
        // Gathers single characters across all codes, for the alphabet check at the end.
        characters.insert(code, code + RoomPacket::CODE_LENGTH);
        EXPECT_EQ(codes.Find(code), room);
    }
    EXPECT_EQ(seen.size(), 1000u);
    // 6000 draws of 32 symbols: every symbol shows (a biased or stuck
    // source would not).
    EXPECT_EQ(characters.size(), RoomPacket::CODE_ALPHABET_SIZE);
}

}  // namespace
