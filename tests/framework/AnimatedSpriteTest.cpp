/*
 * Checks AnimatedSprite against strips whose frames each have one known colour, so the frame on
 * screen can be told from its pixels. The tests move the sprite with IncCurFrame and DecCurFrame,
 * either with a change time of 0, where each call counts, or on the framework's step clock, which
 * they advance by hand. ExpectShows then draws the sprite and searches the screen for the frame's
 * colour. The fixture's ScopedFramework supplies the screen and clock, and must exist before a
 * sprite is made.
 */
#include "AnimatedSprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MediaFiles.h"
#include "ScreenPixels.h"
#include "TestSupport.h"

namespace {

// One colour per frame; LEFTOVER marks strip pixels that must never show.
const SDL_Color FRAME_COLOURS[] = {Color::red, Color::green, Color::blue, Color::yellow};
// Must differ from each frame colour and from the black background, or ExpectShows could not tell
// a leak from a frame.
const SDL_Color LEFTOVER = Color::cyan;
const int FRAME = 15;

// Takes at most 4 frames, as FRAME_COLOURS has four entries. The caller frees the strip.
SDL_Surface* MakeStrip(int frames, int extraColumns, int extraRows) {
    return test::MakeStrip(FRAME_COLOURS, frames, FRAME, extraColumns, extraRows, LEFTOVER);
}

class AnimatedSpriteTest : public ::testing::Test {
protected:
    // Draws the sprite alone on a black screen and checks that exactly the
    // frame's colour fills exactly its 15 x 15 rectangle.
    static void ExpectShows(AnimatedSprite& sprite, int frame) {
        // Copied before drawing, because Draw writes the clipped rectangle back into the sprite.
        const SDL_Rect at = *sprite.GetRect();
        test::ClearScreen();
        sprite.Draw();
        const test::ScreenArea shown = test::FindOnScreen(FRAME_COLOURS[frame]);
        // 225 pixels in a 15 x 15 box leave no room for holes, so count and box together prove a
        // solid frame.
        EXPECT_EQ(shown.count, FRAME * FRAME);
        EXPECT_EQ(shown.box.x, at.x);
        EXPECT_EQ(shown.box.y, at.y);
        EXPECT_EQ(shown.box.w, FRAME);
        EXPECT_EQ(shown.box.h, FRAME);
        EXPECT_EQ(test::FindOnScreen(LEFTOVER).count, 0);
    }

    test::ScopedFramework fw;
};

TEST_F(AnimatedSpriteTest, StripOfWholeFramesShowsOneFrameAtATime) {
    struct {
        // Widths 60, 50 and 59: the last is one column short of a fourth frame and must still
        // count as three.
        int frames, extraColumns, extraRows;
    } const strips[] = {{4, 0, 0}, {3, 5, 0}, {3, 14, 6}};
    for (const auto& s : strips) {
        SCOPED_TRACE(testing::Message() << "strip width " << s.frames * FRAME + s.extraColumns);
        SDL_Surface* strip = MakeStrip(s.frames, s.extraColumns, s.extraRows);
        AnimatedSprite sprite(strip, FRAME, FRAME);
        EXPECT_EQ(sprite.GetCurFrame(), 0);
        EXPECT_EQ(sprite.GetRect()->w, FRAME);
        EXPECT_EQ(sprite.GetRect()->h, FRAME);
        sprite.SetPos(100, 50);
        // With 0 the clock need not be advanced between calls.
        sprite.SetChgTime(0);
        for (int step = 1; step <= s.frames; ++step) {
            sprite.IncCurFrame();
            const int frame = step % s.frames;  // the last step wraps to frame 0
            ASSERT_EQ(sprite.GetCurFrame(), frame);
            ExpectShows(sprite, frame);
        }
        // The loop ended on frame 0, so one step back must wrap to the last whole frame, never to
        // the leftover columns.
        sprite.DecCurFrame();
        EXPECT_EQ(sprite.GetCurFrame(), s.frames - 1);
        ExpectShows(sprite, s.frames - 1);
        // A sprite built from a surface leaves it to its maker, so each test frees its own strip.
        SDL_FreeSurface(strip);
    }
}

TEST_F(AnimatedSpriteTest, FrameTwoComesFromColumnsThirtyToFortyFour) {
    SDL_Surface* strip = MakeStrip(4, 0, 0);
    AnimatedSprite sprite(strip, FRAME, FRAME);
    sprite.SetCurFrame(2);
    // At x = -3 three of the 15 columns are cut off, leaving 12 x 15 = 180 pixels.
    sprite.SetPos(-3, 7);  // crossing the left edge: the clipped part is frame 2's left
    test::ClearScreen();
    sprite.Draw();
    const test::ScreenArea shown = test::FindOnScreen(FRAME_COLOURS[2]);
    EXPECT_EQ(shown.count, 12 * FRAME);
    EXPECT_EQ(shown.box.x, 0);
    EXPECT_EQ(shown.box.w, 12);
    EXPECT_EQ(sprite.GetRect()->x, 0);  // written back like any sprite
    EXPECT_EQ(sprite.GetRect()->w, 12);
    SDL_FreeSurface(strip);
}

// The frame after each call, calling every `stepsPerCall` steps of 40 ms from
// construction.
std::vector<int> FramesWhenCalledEvery(AnimatedSprite& sprite, Uint32 stepsPerCall, int calls,
                                       bool forward) {
    std::vector<int> frames;
    for (int i = 0; i < calls; ++i) {
        // The clock moves before the call, so the first call already comes stepsPerCall * 40 ms
        // after construction.
        test::AdvanceSteps(stepsPerCall);
        if (forward) {
            sprite.IncCurFrame();
        } else {
            sprite.DecCurFrame();
        }
        frames.push_back(sprite.GetCurFrame());
    }
    return frames;
}

TEST_F(AnimatedSpriteTest, StepsAtMostOncePerChangeTimeHoweverOftenOrLateItIsAsked) {
    SDL_Surface* strip = MakeStrip(4, 0, 0);
    struct {
        const char* name;
        Uint32 chgTime;  // 0: the default, one step of the main loop
        Uint32 stepsPerCall;
        int calls;
        bool forward;
        // For 41 ms the calls come at 40, 80, 120, 160 and 200 ms. The one at 80 changes the frame
        // and restarts the count, so 120 is only 40 ms later and must wait; 160 changes it again.
        std::vector<int> frames;
    } const cases[] = {
        {"160 ms, called every step: one change per four steps",
         160,
         1,
         9,
         true,
         {0, 0, 0, 1, 1, 1, 1, 2, 2}},
        {"41 ms: each change counts from the last one", 41, 1, 5, true, {0, 1, 1, 2, 2}},
        {"default, called every step: one change per call", 0, 1, 5, true, {1, 2, 3, 0, 1}},
        {"called every third step: still one change per call", 0, 3, 5, true, {1, 2, 3, 0, 1}},
        {"backwards every step wraps to the last", 0, 1, 5, false, {3, 2, 1, 0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedSprite sprite(strip, FRAME, FRAME);
        // Here 0 means that the sprite's own default stays; SetChgTime(0) would instead step on
        // every call.
        if (c.chgTime != 0) {
            sprite.SetChgTime(c.chgTime);
        }
        EXPECT_EQ(FramesWhenCalledEvery(sprite, c.stepsPerCall, c.calls, c.forward), c.frames);
    }
    SDL_FreeSurface(strip);
}

TEST_F(AnimatedSpriteTest, ChangeTimeZeroStepsOnEveryCallAndTheTimerSurvivesTickWrap) {
    SDL_Surface* strip = MakeStrip(3, 0, 0);
    AnimatedSprite sprite(strip, FRAME, FRAME);
    sprite.SetChgTime(0);
    sprite.IncCurFrame();
    sprite.IncCurFrame();
    EXPECT_EQ(sprite.GetCurFrame(), 2);
    sprite.DecCurFrame();
    EXPECT_EQ(sprite.GetCurFrame(), 1);

    // Step time 0xFFFFFFF0: the next step's time wraps past zero.
    fw->GetStepClock().SetStep(0xFFFFFFF0u / 40);
    // Made after the clock is set, since its first change is timed from construction.
    AnimatedSprite wrapping(strip, FRAME, FRAME);
    wrapping.IncCurFrame();
    EXPECT_EQ(wrapping.GetCurFrame(), 0);
    test::AdvanceSteps(1);
    // 0xFFFFFFF0 + 40 wraps to 24. Unsigned subtraction still gives 40 ms elapsed, so the frame
    // must change.
    ASSERT_LT(fw->GetStepTicks(), 40u);
    wrapping.IncCurFrame();
    EXPECT_EQ(wrapping.GetCurFrame(), 1);

    // A copy carries the frame and the time of the last change.
    AnimatedSprite copy(wrapping);
    // No time has passed since the change in wrapping, so the copy has to wait for the next step
    // as well.
    copy.IncCurFrame();
    EXPECT_EQ(copy.GetCurFrame(), 1);
    test::AdvanceSteps(1);
    copy.IncCurFrame();
    EXPECT_EQ(copy.GetCurFrame(), 2);
    SDL_FreeSurface(strip);
}

TEST_F(AnimatedSpriteTest, DegenerateFrameWidthsKeepToFrameZero) {
    SDL_Surface* strip = MakeStrip(1, 0, 0);
    // Neither width yields a whole frame: 0 cannot divide the strip, and 15 / 20 is 0.
    AnimatedSprite zeroWide(strip, 0, FRAME);
    AnimatedSprite tooWide(strip, 20, FRAME);
    for (AnimatedSprite* sprite : {&zeroWide, &tooWide}) {
        sprite->SetChgTime(0);
        // Stepping back comes first, as wrapping to the last of zero frames could leave a negative
        // index.
        sprite->DecCurFrame();
        EXPECT_EQ(sprite->GetCurFrame(), 0);
        sprite->IncCurFrame();
        EXPECT_EQ(sprite->GetCurFrame(), 0);
    }
    SDL_FreeSurface(strip);
}

// Sees the protected image pointer a derived class is given.
class StripProbe : public AnimatedSprite {
public:
    using AnimatedSprite::AnimatedSprite;
    SDL_Surface* Image() const { return image; }
};

TEST_F(AnimatedSpriteTest, FileStripIsLoadedCountedAndFreed) {
    const test::ScratchDir dir;
    const std::string file = dir.File("strip.bmp");
    SDL_Surface* strip = MakeStrip(3, 5, 0);
    test::WriteBmp(file, strip);
    // Freed before the sprite is made, which therefore depends on the file alone.
    SDL_FreeSurface(strip);

    std::unique_ptr<StripProbe> sprite(new StripProbe(file, FRAME, FRAME));
    EXPECT_EQ(sprite->GetRect()->x, 0);
    EXPECT_EQ(sprite->GetRect()->w, FRAME);
    sprite->SetChgTime(0);
    sprite->DecCurFrame();
    EXPECT_EQ(sprite->GetCurFrame(), 2);
    sprite->SetPos(20, 20);
    ExpectShows(*sprite, 2);

    SDL_Surface* image = sprite->Image();
    // The extra reference keeps the surface readable after the sprite is gone. SDL_FreeSurface
    // only lowers the count while others remain, so 1 afterwards means the sprite gave up exactly
    // its own reference.
    ++image->refcount;
    sprite.reset();
    EXPECT_EQ(image->refcount, 1);
    SDL_FreeSurface(image);
}

}  // namespace
