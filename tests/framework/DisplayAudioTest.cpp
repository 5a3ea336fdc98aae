/*
 * Drives a framework through full screen, gamma and audio changes and compares what its getters
 * report with what SDL, SDL_mixer and the captured log show. The tests build their own
 * ScopedFramework, so no mode, gamma value or open device is carried over. Where a whole log is
 * compared, it is cleared after start-up, so that only the lines of the calls under test count.
 * Gamma cases are lists of steps which Apply turns into framework calls and ExpectGamma checks at
 * the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Framework.h"
#include "MediaFiles.h"
#include "ScreenPixels.h"
#include "SystemCalls.h"
#include "TestSupport.h"

namespace {

// Asks the screen surface itself, as a second witness beside IsFullscreen. The surface is fetched
// on each call because SDL may replace it when the video mode changes.
bool ShownFullscreen(Framework* fw) {
    return (fw->GetScreen()->flags & SDL_FULLSCREEN) != 0;
}

int CountLines(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// --- Full screen ------------------------------------------------------------------

TEST(FullscreenTest, TogglingTwiceReturnsToTheStartAndLogsNothing) {
    test::ScopedFramework fw;
    ASSERT_FALSE(fw->IsFullscreen());
    ASSERT_FALSE(ShownFullscreen(fw.get()));
    fw.log().Clear();

    fw->ToggleFullscreen();
    EXPECT_TRUE(fw->IsFullscreen());
    EXPECT_TRUE(ShownFullscreen(fw.get()));
    EXPECT_EQ(fw->GetScreenW(), fw->GetScreen()->w);
    EXPECT_EQ(fw->GetScreenH(), fw->GetScreen()->h);

    fw->ToggleFullscreen();
    EXPECT_FALSE(fw->IsFullscreen());
    EXPECT_FALSE(ShownFullscreen(fw.get()));
    EXPECT_EQ(fw.log().Text(), "");
}

TEST(FullscreenTest, SetFullscreenShowsTheModeAskedForAndDrawsOnTheNewScreen) {
    test::ScopedFramework fw;
    // Each mode is asked for twice running, so a SetFullscreen that merely toggled would fail on
    // the second true. The last true checks that the way back to full screen works too.
    for (bool on : {true, true, false, false, true}) {
        fw->SetFullscreen(on);
        EXPECT_EQ(fw->IsFullscreen(), on);
        EXPECT_EQ(ShownFullscreen(fw.get()), on);
        EXPECT_EQ(fw->GetScreenW(), 640);
        EXPECT_EQ(fw->GetScreenH(), 480);
        // The colour changes with the mode, so a picture left from the other mode can't pass.
        // Pixel 639,479 is the last one of a 640 x 480 screen, so the fill must reach the far
        // corner.
        fw->FillRect(nullptr, on ? Color::red : Color::green);
        EXPECT_EQ(test::RgbAt(fw->GetScreen(), 639, 479),
                  test::RgbOf(on ? Color::red : Color::green));
    }
}

TEST(FullscreenTest, VideoRestartKeepsTheModeAndDepth) {
    FrameworkSettings settings = test::SmallSettings();
    settings.scrBpp = 16;
    test::ScopedFramework fw(settings);
    fw->VidRestart();
    EXPECT_FALSE(ShownFullscreen(fw.get()));
    EXPECT_EQ(fw->GetScreen()->format->BitsPerPixel, 16);
    EXPECT_EQ(fw->GetScreenW(), 640);
}

// --- Gamma -------------------------------------------------------------------------

enum class GammaOp { Set, Inc, Dec };

struct GammaStep {
    GammaOp op;
    float red, green, blue;  // Inc and Dec use red as the step
};

// The three floats are the values expected after the last step. The number of steps is also the
// number of warnings expected.
struct GammaCase {
    const char* what;
    std::vector<GammaStep> steps;
    float red, green, blue;
};

void Apply(Framework* fw, const GammaStep& step) {
    switch (step.op) {
        case GammaOp::Set:
            fw->SetGamma(step.red, step.green, step.blue);
            break;
        case GammaOp::Inc:
            fw->IncGamma(step.red);
            break;
        case GammaOp::Dec:
            fw->DecGamma(step.red);
            break;
    }
}

// The float comparison allows a few units of rounding, which sums such as 0.1f + 1.0f repeated
// need.
void ExpectGamma(const Framework::GammaValues& gamma, float red, float green, float blue) {
    EXPECT_FLOAT_EQ(gamma.red, red);
    EXPECT_FLOAT_EQ(gamma.green, green);
    EXPECT_FLOAT_EQ(gamma.blue, blue);
}

// The dummy display refuses every gamma change: each call warns, and the
// stored values move all the same.
TEST(GammaTest, SequencesKeepTheLimitsAndWarnOnEveryRefusal) {
    // A limit reached by one channel sets all three. From 0.5, 1 and 2, adding 8.5 gives 9, 9.5
    // and 10.5: only blue passes 10, yet all become 10. Taking off 0.45 leaves red at 0.05, below
    // 0.1, so all become 0.1. Set has no limits, and Dec applies only the floor: 20 - 1 stays 19,
    // while Inc from 20 falls back to 10.
    const GammaCase cases[] = {
        {"unchanged", {}, 1.0f, 1.0f, 1.0f},
        {"below the floor", {{GammaOp::Dec, 1.0f, 0, 0}}, 0.1f, 0.1f, 0.1f},
        {"one channel over the ceiling",
         {{GammaOp::Set, 0.5f, 1.0f, 2.0f}, {GammaOp::Inc, 8.5f, 0, 0}},
         10.0f,
         10.0f,
         10.0f},
        {"one channel under the floor",
         {{GammaOp::Set, 0.5f, 1.0f, 2.0f}, {GammaOp::Dec, 0.45f, 0, 0}},
         0.1f,
         0.1f,
         0.1f},
        {"within the limits",
         {{GammaOp::Set, 0.5f, 1.0f, 2.0f}, {GammaOp::Inc, 1.0f, 0, 0}},
         1.5f,
         2.0f,
         3.0f},
        {"set is not limited", {{GammaOp::Set, 20.0f, 20.0f, 20.0f}}, 20.0f, 20.0f, 20.0f},
        {"down from above the ceiling",
         {{GammaOp::Set, 20.0f, 20.0f, 20.0f}, {GammaOp::Dec, 1.0f, 0, 0}},
         19.0f,
         19.0f,
         19.0f},
        {"up from above the ceiling",
         {{GammaOp::Set, 20.0f, 20.0f, 20.0f}, {GammaOp::Inc, 1.0f, 0, 0}},
         10.0f,
         10.0f,
         10.0f},
    };
    for (const GammaCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScopedFramework fw;
        fw.log().Clear();
        for (const GammaStep& step : c.steps) {
            Apply(fw.get(), step);
        }
        ExpectGamma(fw->GetGamma(), c.red, c.green, c.blue);
        // Builds one warning per step, so a case without steps expects an empty log.
        EXPECT_EQ(fw.log().Lines(),
                  std::vector<std::string>(c.steps.size(), "Warning: Setting gamma failed!"));
    }
}

TEST(GammaTest, TenStepsUpFromTheFloorEndAtTheCeiling) {
    test::ScopedFramework fw;
    // 1 - 1 = 0 lies below the floor, so the climb starts at 0.1. Nine steps reach 9.1, and the
    // tenth would give 10.1 and is cut to 10.
    fw->DecGamma(1.0f);
    ExpectGamma(fw->GetGamma(), 0.1f, 0.1f, 0.1f);
    for (int i = 1; i <= 9; ++i) {
        fw->IncGamma(1.0f);
        const float expected = 0.1f + static_cast<float>(i);
        ExpectGamma(fw->GetGamma(), expected, expected, expected);
    }
    fw->IncGamma(1.0f);
    ExpectGamma(fw->GetGamma(), 10.0f, 10.0f, 10.0f);
}

// --- Audio on and off --------------------------------------------------------------

TEST(AudioSwitchTest, StartedOffOpensTheDeviceOnceHoweverOftenToggled) {
    test::ScratchDir dir;
    test::WriteWav(dir.File("beep.wav"), 441);
    test::ScopedFramework fw;  // audio off
    EXPECT_TRUE(fw->GetAudioDisabled());

    // Switching off what is already off must not open the device, and while audio is off LoadSound
    // gives null even for a file that exists.
    fw->SetAudioDisabled(true);
    EXPECT_TRUE(fw->GetAudioDisabled());
    EXPECT_EQ(CountLines(fw.log().Lines(), "Audio initialized!"), 0);
    EXPECT_EQ(fw->LoadSound(dir.File("beep.wav")), nullptr);

    // Passes 0, 2, 4 and 6 switch audio on, the others off. Four switches on must log a single
    // opening, and the odd number of passes leaves audio on for the load below.
    for (int i = 0; i < 7; ++i) {
        fw->ToggleAudioDisabled();
        EXPECT_EQ(fw->GetAudioDisabled(), i % 2 == 1);
    }
    EXPECT_EQ(CountLines(fw.log().Lines(), "Audio initialized!"), 1);

    Mix_Chunk* beep = fw->LoadSound(dir.File("beep.wav"));
    EXPECT_NE(beep, nullptr);
    Mix_FreeChunk(beep);
}

TEST(AudioSwitchTest, SwitchingOffStopsMusicAndSwitchingOnLeavesItSilent) {
    test::ScratchDir dir;
    // Five seconds, so it is still playing when checked.
    test::WriteWav(dir.File("tune.wav"), 5 * 44100);
    // This framework starts with audio on, so the device is already open and switching back on
    // later has nothing to log.
    test::ScopedFramework fw(test::SmallSettings(false));
    Mix_Music* tune = fw->LoadMusic(dir.File("tune.wav"));
    fw->PlayMusic(tune, true);
    ASSERT_EQ(Mix_PlayingMusic(), 1);
    fw.log().Clear();

    fw->SetAudioDisabled(true);
    EXPECT_TRUE(fw->GetAudioDisabled());
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    fw->SetAudioDisabled(false);
    EXPECT_FALSE(fw->GetAudioDisabled());
    // The music was stopped, not paused: switching on again doesn't resume it.
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    EXPECT_EQ(fw.log().Text(), "");
    Mix_FreeMusic(tune);
}

TEST(AudioSwitchTest, DeviceThatCannotOpenIsFatal) {
    test::ScopedFramework fw;  // audio off, device closed
    test::ExpectExit(
        [&] {
            test::LogToStderr();
            // SDL reads this variable when its audio starts, so it has to be set before the
            // switch. The framework started with audio off, which makes the switch the first
            // attempt to open a device.
            test::SetEnv("SDL_AUDIODRIVER", "no-such-driver");
            fw->SetAudioDisabled(false);
        },
        1, test::LogHas({test::FatalLines("Can't open audio!")}, {"Audio initialized!"}));
}

}  // namespace
