/*
 * Pins the default values a freshly made settings record holds, together with the colours and
 * constants reached through the same header, so that a changed default fails here.
 */
#include "FrameworkSettings.h"

#include <gtest/gtest.h>

TEST(FrameworkSettingsTest, DefaultRecordHoldsTheTwelveDefaults) {
    FrameworkSettings s;
    EXPECT_EQ(s.caption, "Framework");
    EXPECT_EQ(s.scrW, 640);
    EXPECT_EQ(s.scrH, 480);
    EXPECT_EQ(s.scrBpp, 32);
    EXPECT_TRUE(s.doubleBuf);
    EXPECT_TRUE(s.fullscreen);
    EXPECT_EQ(s.audioFrequency, 44100);
    EXPECT_EQ(s.audioFormat, 0x8010);
    EXPECT_EQ(s.audioFormat, AUDIO_S16LSB);
    EXPECT_EQ(s.audioChannels, 2);
    EXPECT_EQ(s.audioChunkSize, 2048);
    EXPECT_FALSE(s.audioDisabled);
    EXPECT_EQ(s.version, "1.0");
}

TEST(FrameworkSettingsTest, ColoursAndConstants) {
    EXPECT_EQ(Color::yellow.r, 255);
    EXPECT_EQ(Color::yellow.g, 255);
    EXPECT_EQ(Color::yellow.b, 0);
    EXPECT_EQ(Color::magenta.r, 255);
    EXPECT_EQ(Color::magenta.g, 0);
    EXPECT_EQ(Color::magenta.b, 255);
    EXPECT_EQ(_MAX_STR_LENGTH, 256);
    // The literal is a plain double, so _PI is expected to carry double precision even where long
    // double is wider.
    EXPECT_EQ(_PI, static_cast<long double>(3.141592653589793));
}
