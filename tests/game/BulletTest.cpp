/*
 * Checks a bullet's place, animation, spent flag and copying by drawing it from an image strip
 * whose frames each have their own colour, so that counting pixels on the screen tells which frame
 * was shown. Each test makes its strip and frees it after the last draw, because bullets only
 * borrow the image. The framework in the fixture must be alive throughout, as it provides the
 * screen and the step clock.
 */
#include "Bullet.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScreenPixels.h"
#include "TestSupport.h"

namespace {

const SDL_Color FRAME_COLOURS[] = {Color::red, Color::green, Color::blue, Color::yellow};
const SDL_Color LEFTOVER = Color::cyan;

class BulletTest : public ::testing::Test {
protected:
    test::ScopedFramework fw;
};

TEST_F(BulletTest, IsALiveFifteenPixelSpriteAtItsPlaceOnFrameZero) {
    SDL_Surface* strip = test::MakeStrip(FRAME_COLOURS, 4, 15, 0, 0, LEFTOVER);
    const Bullet bullet(strip, 385, 130);
    Bullet copy(bullet);
    const SDL_Rect* r = copy.GetRect();
    EXPECT_EQ(r->x, 385);
    EXPECT_EQ(r->y, 130);
    EXPECT_EQ(r->w, 15);
    EXPECT_EQ(r->h, 15);
    EXPECT_EQ(bullet.GetCurFrame(), 0);
    EXPECT_FALSE(bullet.IsExpired());

    // The animation changes once per step of the main loop: not in the step
    // the bullet was made in, then in the next.
    copy.IncCurFrame();
    EXPECT_EQ(copy.GetCurFrame(), 0);
    test::AdvanceSteps(1);
    copy.IncCurFrame();
    EXPECT_EQ(copy.GetCurFrame(), 1);
    SDL_FreeSurface(strip);
}

TEST_F(BulletTest, CountsWholeFramesAndNeverShowsTheRest) {
    struct {
        int frames, extraColumns;
    } const strips[] = {{4, 0}, {3, 5}};
    // The second strip is 3 * 15 + 5 = 50 pixels wide: three whole frames and a rest in the
    // leftover colour.
    for (const auto& s : strips) {
        SCOPED_TRACE(testing::Message() << s.frames << " frames");
        SDL_Surface* strip =
            test::MakeStrip(FRAME_COLOURS, s.frames, 15, s.extraColumns, 0, LEFTOVER);
        Bullet bullet(strip, 40, 40);
        // With no change time each call moves on one frame, without the step clock advancing.
        bullet.SetChgTime(0);
        for (int step = 1; step <= s.frames; ++step) {
            bullet.IncCurFrame();
            test::ClearScreen();
            bullet.Draw();
            // With three frames, steps 1, 2 and 3 show green, blue and red: the last call wraps to
            // frame 0.
            EXPECT_EQ(test::FindOnScreen(FRAME_COLOURS[step % s.frames]).count, 15 * 15);
            EXPECT_EQ(test::FindOnScreen(LEFTOVER).count, 0);
        }
        EXPECT_EQ(bullet.GetCurFrame(), 0);
        SDL_FreeSurface(strip);
    }
}

TEST_F(BulletTest, CopiesKeepTheSpentFlagAndShareTheImageWithoutFreeingIt) {
    SDL_Surface* strip = test::MakeStrip(FRAME_COLOURS, 4, 15, 0, 0, LEFTOVER);
    {
        Bullet bullet(strip, 10, 20);
        bullet.SetExpired(true);
        std::vector<Bullet> copies(5, bullet);
        copies.push_back(Bullet(strip, 0, 0));
        for (int i = 0; i < 5; ++i) {
            EXPECT_TRUE(copies[i].IsExpired());
        }
        EXPECT_FALSE(copies.back().IsExpired());
    }
    // Destroying the vector and its bullets left the count at 1, so no copy kept a reference.
    EXPECT_EQ(strip->refcount, 1);
    Bullet survivor(strip, 0, 0);
    test::ClearScreen();
    survivor.Draw();
    EXPECT_EQ(test::FindOnScreen(Color::red).count, 15 * 15);
    SDL_FreeSurface(strip);
}

}  // namespace
