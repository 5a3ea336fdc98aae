// The joystick service fed from SDL's event queue: the dummy drivers find no
// pad, so the pads are known from their events alone.
#include "Joysticks.h"

#include <gtest/gtest.h>

#include "PadEvents.h"
#include "TestSupport.h"

namespace {

// Puts the event on SDL's queue and hands everything queued to the pads.
void Send(Joysticks& pads, SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    SDL_Event read;
    while (SDL_PollEvent(&read)) {
        pads.HandleEvent(read);
    }
}

TEST(JoysticksTest, APressWithinOneFrameCountsInItAndOnceOnlyInTheFirst) {
    test::ScopedFramework fw;
    Joysticks pads;
    ASSERT_TRUE(pads.Open());
    EXPECT_EQ(pads.GetCount(), 0);
    // Frame 1: pressed and let go before the frame reads it.
    pads.BeginFrame();
    Send(pads, test::PadButton(1, 5, true));
    Send(pads, test::PadButton(1, 5, false));
    EXPECT_EQ(pads.GetCount(), 2);
    EXPECT_TRUE(pads.IsButtonDown(1, 5, false));
    EXPECT_TRUE(pads.IsButtonDown(1, 5, true));
    EXPECT_FALSE(pads.IsButtonDown(0, 5, false));
    // Frame 2: up. Frame 3: down again, a new press. Frame 4: held.
    pads.BeginFrame();
    EXPECT_FALSE(pads.IsButtonDown(1, 5, false));
    pads.BeginFrame();
    Send(pads, test::PadButton(1, 5, true));
    EXPECT_TRUE(pads.IsButtonDown(1, 5, true));
    pads.BeginFrame();
    EXPECT_TRUE(pads.IsButtonDown(1, 5, false));
    EXPECT_FALSE(pads.IsButtonDown(1, 5, true));
    // Closing forgets what was held and the pads seen.
    pads.Close();
    EXPECT_EQ(pads.GetCount(), 0);
    EXPECT_FALSE(pads.IsButtonDown(1, 5, false));
}

TEST(JoysticksTest, NumbersBeyondTheLimitsAreIgnoredAndReadAsNothing) {
    test::ScopedFramework fw;
    Joysticks pads;
    Send(pads, test::PadButton(Joysticks::MAX_PADS, 0, true));
    Send(pads, test::PadButton(0, Joysticks::MAX_BUTTONS, true));
    Send(pads, test::PadAxis(0, Joysticks::MAX_AXES, 32767));
    EXPECT_EQ(pads.GetCount(), 0);
    for (int pad : {-1, 0, Joysticks::MAX_PADS}) {
        EXPECT_FALSE(pads.IsButtonDown(pad, 0, false));
        EXPECT_FALSE(pads.IsButtonDown(pad, -1, false));
        EXPECT_FALSE(pads.IsButtonDown(pad, Joysticks::MAX_BUTTONS, false));
        EXPECT_EQ(pads.GetAxis(pad, Joysticks::MAX_AXES), 0);
        EXPECT_EQ(pads.GetHat(pad, Joysticks::MAX_HATS), SDL_HAT_CENTERED);
        const Joysticks::Direction none = pads.GetDirection(pad, 0);
        EXPECT_FALSE(none.left || none.right || none.up || none.down);
    }
    // The last button and axis are still taken.
    Send(pads, test::PadButton(0, Joysticks::MAX_BUTTONS - 1, true));
    Send(pads, test::PadAxis(0, Joysticks::MAX_AXES - 1, -32768));
    EXPECT_TRUE(pads.IsButtonDown(0, Joysticks::MAX_BUTTONS - 1, false));
    EXPECT_EQ(pads.GetAxis(0, Joysticks::MAX_AXES - 1), -32768);
}

}  // namespace
