/*
 * Checks a sprite's rectangle, movement, overlap test, drawing and image ownership. SpriteTest
 * provides a running framework and a red surface that sprites merely borrow, while FileSpriteTest
 * adds a bitmap on disk for sprites that load and own their image. Drawing is checked by clearing
 * the screen, drawing, and searching the screen for a colour. Ownership is checked through SDL's
 * reference count, with an extra reference taken first so the surface outlives the sprite under
 * test.
 */
#include "Sprite.h"

#include <gtest/gtest.h>

#include <string>

#include "MediaFiles.h"
#include "ScreenPixels.h"
#include "TestSupport.h"

namespace {

const SDL_Color RED = Color::red;
const SDL_Color BLUE = Color::blue;

// Sees the protected members a derived class is given.
class SpriteProbe : public Sprite {
public:
    using Sprite::Sprite;
    SDL_Surface* Image() const { return image; }
    bool OwnsImage() const { return ownsImage; }
};

// An extra reference, so a test can tell whether the sprite freed its image
// (the count drops back) without touching freed memory.
void Retain(SDL_Surface* surface) {
    // SDL_FreeSurface lowers this count and releases the memory only at zero, so each call here
    // needs one matching SDL_FreeSurface in the test.
    ++surface->refcount;
}

class SpriteTest : public ::testing::Test {
protected:
    SpriteTest() : surface(test::MakeSurface(40, 40, RED)) {}
    // Runs before fw is destroyed, so the surface is freed while the framework is still up.
    ~SpriteTest() override { SDL_FreeSurface(surface); }

    // The caller owns the returned surface and must free it.
    static SDL_Surface* Sized(int w, int h) { return test::MakeSurface(w, h, RED); }

    test::ScopedFramework fw;  // 640 x 480
    SDL_Surface* surface;
};

void ExpectRect(const SDL_Rect* r, int x, int y, int w, int h) {
    EXPECT_EQ(r->x, x);
    EXPECT_EQ(r->y, y);
    EXPECT_EQ(r->w, w);
    EXPECT_EQ(r->h, h);
}

TEST_F(SpriteTest, SurfaceSpriteTakesTheImageSizeAndHandsOutItsOwnRect) {
    Sprite sprite(surface, 12, -7);
    ExpectRect(sprite.GetRect(), 12, -7, 40, 40);
    // Writes through the returned pointer and reads it back: x becomes 100, then SetPos puts it at
    // 101. A getter returning a copy would fail here.
    sprite.GetRect()->x = 100;
    sprite.SetPos(sprite.GetRect()->x + 1, 2);
    ExpectRect(sprite.GetRect(), 101, 2, 40, 40);
}

struct MoveCase {
    const char* name;
    // Image size, starting position and the step to move by, in that order.
    int w, h, x, y, dx, dy;
    bool keepOnScreen;
    int wantX, wantY;
};

TEST_F(SpriteTest, MoveClampsLeftRightTopBottomInThatOrderOrWrapsFreely) {
    // The right limit is 640 - 40 = 600, so 610 + 10 comes back to 600. For the 700-wide image the
    // left clamp gives 0 and the later right clamp gives 640 - 700 = -60; the opposite order would
    // end at 0. Unclamped positions wrap in SDL_Rect's 16-bit fields: 32760 + 10 = 32770, which is
    // stored as 32770 - 65536 = -32766.
    const MoveCase cases[] = {
        {"right and top clamp", 40, 40, 610, 10, 10, -20, true, 600, 0},
        {"left clamp", 40, 40, 3, 5, -5, 0, true, 0, 5},
        {"bottom clamp", 40, 40, 0, 450, 0, 10, true, 0, 440},
        {"inside stays", 40, 40, 100, 100, -4, 4, true, 96, 104},
        {"wider than screen ends flush right", 700, 40, 0, 0, 0, 0, true, -60, 0},
        {"taller than screen ends flush bottom", 40, 500, 0, 0, 0, 0, true, 0, -20},
        {"free move goes negative", 40, 40, 3, 5, -5, -10, false, -2, -5},
        {"free move goes past the edges", 40, 40, 610, 470, 10, 20, false, 620, 490},
        {"16-bit wrap upwards", 1, 1, 32760, 0, 10, 0, false, -32766, 0},
        {"16-bit wrap downwards", 1, 1, 0, -32768, 0, -1, false, 0, 32767},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* image = Sized(c.w, c.h);
        Sprite sprite(image, c.x, c.y);
        sprite.Move(c.dx, c.dy, c.keepOnScreen);
        ExpectRect(sprite.GetRect(), c.wantX, c.wantY, c.w, c.h);
        // The sprite is still in scope here and is destroyed after its image. That works only
        // because a sprite given a surface does not touch it on destruction.
        SDL_FreeSurface(image);
    }
}

TEST_F(SpriteTest, ParalysedSpriteIgnoresMoveButNotSetPos) {
    // Starts off-screen on purpose: if the clamp ran despite the paralysis, x would jump from -20
    // to 0.
    Sprite sprite(surface, -20, 10);
    sprite.SetParalyzed(true);
    sprite.Move(5, 5, false);
    sprite.Move(5, 5, true);  // not even the clamp applies
    ExpectRect(sprite.GetRect(), -20, 10, 40, 40);
    sprite.SetPos(30, 40);
    ExpectRect(sprite.GetRect(), 30, 40, 40, 40);
    sprite.SetParalyzed(false);
    sprite.Move(5, 5, false);
    ExpectRect(sprite.GetRect(), 35, 45, 40, 40);
}

TEST_F(SpriteTest, CollisionNeedsRealOverlapNotTouching) {
    // Both sprites are 10 x 10, so an offset of 10 makes edges or corners touch without a shared
    // pixel, while 9 shares one row or column. Each pair is tested in both directions.
    struct {
        int x, y;
        bool collides;
    } const cases[] = {{10, 0, false},  {9, 0, true},    {0, 10, false}, {0, 9, true},
                       {10, 10, false}, {-10, 0, false}, {-9, -9, true}};
    SDL_Surface* small = Sized(10, 10);
    Sprite a(small, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "other at " << c.x << "," << c.y);
        Sprite b(small, c.x, c.y);
        EXPECT_EQ(a.CollWithOther(&b), c.collides);
        EXPECT_EQ(b.CollWithOther(&a), c.collides);
    }
    EXPECT_TRUE(a.CollWithOther(&a));
    SDL_FreeSurface(small);
}

TEST_F(SpriteTest, DrawPutsTheImageOnScreenAndWritesTheClippedRectBack) {
    SDL_Surface* image = Sized(20, 20);
    // Five of the 20 columns lie left of the screen. SDL's blit clips them and stores the clipped
    // rectangle, so x becomes 0 and the width 15.
    Sprite sprite(image, -5, 0);
    test::ClearScreen();
    sprite.Draw();
    ExpectRect(sprite.GetRect(), 0, 0, 15, 20);
    const test::ScreenArea drawn = test::FindOnScreen(RED);
    ExpectRect(&drawn.box, 0, 0, 15, 20);
    EXPECT_EQ(drawn.count, 15 * 20);

    // The next draw starts from the rectangle written back.
    test::ClearScreen();
    // Since x is now 0, nothing is cut off and the full 20 x 20 image appears, shifted from where
    // the sprite was first placed.
    sprite.Draw();
    EXPECT_EQ(test::FindOnScreen(RED).count, 20 * 20);
    ExpectRect(sprite.GetRect(), 0, 0, 20, 20);

    // Spans x from -30 to -11, entirely off-screen, so clipping leaves an empty rectangle.
    Sprite hidden(image, -30, 5);
    hidden.Draw();
    EXPECT_EQ(hidden.GetRect()->w, 0);
    EXPECT_EQ(hidden.GetRect()->h, 0);
    SDL_FreeSurface(image);
}

TEST_F(SpriteTest, SurfaceSpriteLeavesItsImageAlone) {
    Sprite* sprite = new SpriteProbe(surface, 0, 0);
    delete sprite;
    // The one remaining reference is the fixture's own.
    EXPECT_EQ(surface->refcount, 1);
    Sprite again(surface, 3, 4);
    test::ClearScreen();
    again.Draw();
    EXPECT_EQ(test::FindOnScreen(RED).count, 40 * 40);
}

class FileSpriteTest : public SpriteTest {
protected:
    // 30 x 20: blue with a magenta left half that the colour key hides.
    FileSpriteTest() : picture(test::MakeSurface(30, 20, BLUE)), file(dir.File("picture.bmp")) {
        test::FillArea(picture, 0, 0, 15, 20, Color::magenta);
        test::WriteBmp(file, picture);
    }
    ~FileSpriteTest() override { SDL_FreeSurface(picture); }

    SDL_Surface* picture;
    // Must stay ahead of file, whose initialiser asks this directory for the path.
    test::ScratchDir dir;
    const std::string file;
};

TEST_F(FileSpriteTest, LoadsTheFileWithColourKeyAndFreesItThroughTheBase) {
    SpriteProbe* probe = new SpriteProbe(file, 7, 9);
    EXPECT_TRUE(probe->OwnsImage());
    ExpectRect(probe->GetRect(), 7, 9, 30, 20);
    EXPECT_NE(fw.log().Text().find("Loaded image: " + file + "!"), std::string::npos);

    test::ClearScreen();
    probe->Draw();
    const test::ScreenArea drawn = test::FindOnScreen(BLUE);
    // The hidden left half covers 15 columns, so the visible part starts at 7 + 15 = 22.
    ExpectRect(&drawn.box, 7 + 15, 9, 15, 20);
    EXPECT_EQ(test::FindOnScreen(Color::magenta).count, 0);

    SDL_Surface* image = probe->Image();
    Retain(image);
    // Deleting through the base type checks that destruction still reaches the code that frees the
    // image. The count goes from 2 to 1.
    Sprite* asBase = probe;
    delete asBase;
    EXPECT_EQ(image->refcount, 1);  // the sprite let go of its own reference
    SDL_FreeSurface(image);
}

TEST_F(FileSpriteTest, CopiesOfAnOwningSpriteEachOwnADuplicate) {
    SpriteProbe* original = new SpriteProbe(file, 0, 0);
    SpriteProbe copy(*original);
    ASSERT_NE(copy.Image(), nullptr);
    EXPECT_NE(copy.Image(), original->Image());
    EXPECT_TRUE(copy.OwnsImage());
    // The original goes before the copy is drawn, so a copy that shared its image would now be
    // left without one.
    delete original;

    // The copy still draws the same picture, colour key included.
    test::ClearScreen();
    copy.SetPos(100, 100);
    copy.Draw();
    const test::ScreenArea drawn = test::FindOnScreen(BLUE);
    ExpectRect(&drawn.box, 115, 100, 15, 20);
    EXPECT_EQ(test::FindOnScreen(Color::magenta).count, 0);

    // Assigning over an owning sprite frees the image it held.
    SpriteProbe target(file, 0, 0);
    SDL_Surface* replaced = target.Image();
    Retain(replaced);
    // The held image drops from two references to the test's one, and the target receives a
    // duplicate of its own, not the copy's surface.
    target = copy;
    EXPECT_EQ(replaced->refcount, 1);
    SDL_FreeSurface(replaced);
    EXPECT_NE(target.Image(), copy.Image());

    // Borrowing sprites share the borrowed surface instead.
    SpriteProbe borrowing(surface, 0, 0);
    // The target owned an image until now. Assignment must also take over the borrowed state, or
    // the target would free the fixture's surface when destroyed.
    target = borrowing;
    EXPECT_EQ(target.Image(), surface);
    EXPECT_FALSE(target.OwnsImage());
    SpriteProbe borrowedCopy(borrowing);
    EXPECT_EQ(borrowedCopy.Image(), surface);
}

}  // namespace
