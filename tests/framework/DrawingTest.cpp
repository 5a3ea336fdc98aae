/*
 * Draws on the framework's screen surface and reads the pixels back. The DrawingTest fixture
 * supplies a blue background and a striped surface, so a pixel still blue was not drawn on and a
 * stripe's colour tells which source column landed there; TextTest adds a font to it. Text is
 * compared with a reference drawing measured on the same screen, as glyph sizes depend on the
 * font. The flip, overlap and pixel tests build their own frameworks, some with a particular depth
 * or buffering.
 */
#include <gtest/gtest.h>

#include <string>

#include "Framework.h"
#include "MediaFiles.h"
#include "ScreenPixels.h"
#include "TestSupport.h"

namespace {

// A picture whose every column has its own colour, so a test can tell which
// columns landed where.
SDL_Color ColumnColour(int column) {
    // Columns 0 to 19 give red values from 10 to 200. The formula fits a Uint8 up to column 24,
    // which gives 250; column 25 would wrap to 4.
    return SDL_Color{static_cast<Uint8>(10 + column * 10), 100, 50, 0};
}

// A 20 x 20 surface in the screen's format with distinct columns.
SDL_Surface* MakeStripes(SDL_Surface* screen) {
    // With the screen's own masks and depth a blit needs no colour conversion, so the colours can
    // be compared exactly. The caller owns the surface and must free it.
    const SDL_PixelFormat* f = screen->format;
    SDL_Surface* stripes = SDL_CreateRGBSurface(SDL_SWSURFACE, 20, 20, f->BitsPerPixel, f->Rmask,
                                                f->Gmask, f->Bmask, f->Amask);
    for (int x = 0; x < 20; ++x) {
        SDL_Rect column = {static_cast<Sint16>(x), 0, 1, 20};
        const SDL_Color c = ColumnColour(x);
        SDL_FillRect(stripes, &column, SDL_MapRGB(stripes->format, c.r, c.g, c.b));
    }
    return stripes;
}

class DrawingTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared: screen needs fw, and stripes needs
    // screen. Moving a declaration would make an initialiser read a member that isn't set yet.
    DrawingTest() : screen(fw->GetScreen()), stripes(MakeStripes(screen)) {
        fw->FillRect(nullptr, Color::blue);
    }
    // The body runs before the members are destroyed, so the stripes are freed while the framework
    // still exists.
    ~DrawingTest() override { SDL_FreeSurface(stripes); }

    test::Rgb At(int x, int y) const { return test::RgbAt(fw->GetScreen(), x, y); }

    test::ScopedFramework fw;
    // Borrowed from the framework and not freed here.
    SDL_Surface* screen;
    SDL_Surface* stripes;
};

struct ClipCase {
    Sint16 x, y;
    SDL_Rect written;  // what the blit leaves in the caller's rectangle
    int firstColumn;   // the surface columns drawn at the left and right end
    int lastColumn;    // of the written rectangle; -1 when nothing is drawn
};

TEST_F(DrawingTest, DrawClipsAtTheScreenEdgesAndWritesTheRectangleBack) {
    const int w = fw->GetScreenW();
    const int h = fw->GetScreenH();
    // At x = -5 the first five columns are cut off: column 5 lands at x 0 and 15 columns remain.
    // At y = -8, 12 of the 20 rows remain. At the lower right corner 5 columns and 4 rows fit, so
    // the last column drawn is 4. At x = -30 the whole surface lies left of the screen.
    const ClipCase cases[] = {
        {-5, 3, {0, 3, 15, 20}, 5, 19},
        {7, -8, {7, 0, 20, 12}, 0, 19},
        {static_cast<Sint16>(w - 5),
         static_cast<Sint16>(h - 4),
         {static_cast<Sint16>(w - 5), static_cast<Sint16>(h - 4), 5, 4},
         0,
         4},
        {-30, 0, {0, 0, 0, 0}, -1, -1},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        // Without a repaint the stripes of earlier cases would spoil the checks for blue.
        fw->FillRect(nullptr, Color::blue);
        // SDL takes the size from the source, not from this rectangle. No case expects 99, so a
        // size that isn't written back fails.
        SDL_Rect dst = {c.x, c.y, 99, 99};
        fw->Draw(stripes, &dst);
        EXPECT_EQ(dst.x, c.written.x);
        EXPECT_EQ(dst.y, c.written.y);
        EXPECT_EQ(dst.w, c.written.w);
        EXPECT_EQ(dst.h, c.written.h);
        if (c.firstColumn >= 0) {
            EXPECT_EQ(At(dst.x, dst.y), test::RgbOf(ColumnColour(c.firstColumn)));
            EXPECT_EQ(At(dst.x + dst.w - 1, dst.y + dst.h - 1),
                      test::RgbOf(ColumnColour(c.lastColumn)));
            // Where the drawing ends at the screen's right edge, as in the third case, there is no
            // pixel beside it to read.
            if (dst.x + dst.w < w) {
                EXPECT_EQ(At(dst.x + dst.w, dst.y), test::RgbOf(Color::blue));
            }
        } else {
            // An empty rectangle has no corner to look at, so the whole screen is counted instead.
            EXPECT_EQ(test::CountOf(screen, test::RgbOf(Color::blue)), w * h);
        }
    }
}

TEST_F(DrawingTest, TwoDrawsAtDifferentPlacesDrawBoth) {
    fw->Draw(stripes, 0, 0);
    fw->Draw(stripes, 100, 50);
    EXPECT_EQ(At(0, 0), test::RgbOf(ColumnColour(0)));
    EXPECT_EQ(At(19, 19), test::RgbOf(ColumnColour(19)));
    EXPECT_EQ(At(100, 50), test::RgbOf(ColumnColour(0)));
    EXPECT_EQ(At(119, 69), test::RgbOf(ColumnColour(19)));
    // These two pixels lie just outside the first and the second drawing.
    EXPECT_EQ(At(20, 20), test::RgbOf(Color::blue));
    EXPECT_EQ(At(120, 50), test::RgbOf(Color::blue));
}

TEST_F(DrawingTest, DrawWithASourceRectangleDrawsOnlyThatPart) {
    // Columns 5 to 7 and rows 0 to 1 land on x 50 to 52 and y 60 to 61, so x 53 and y 62 are the
    // first to stay blue.
    SDL_Rect src = {5, 0, 3, 2};
    SDL_Rect dst = {50, 60, 0, 0};
    fw->Draw(stripes, &src, &dst);
    EXPECT_EQ(At(50, 60), test::RgbOf(ColumnColour(5)));
    EXPECT_EQ(At(52, 61), test::RgbOf(ColumnColour(7)));
    EXPECT_EQ(At(53, 60), test::RgbOf(Color::blue));
    EXPECT_EQ(At(50, 62), test::RgbOf(Color::blue));

    // A null source stands for the whole surface, whose last pixel lands at 200 + 19, 10 + 19.
    SDL_Rect whole = {200, 10, 0, 0};
    fw->Draw(stripes, nullptr, &whole);
    EXPECT_EQ(At(219, 29), test::RgbOf(ColumnColour(19)));
}

TEST_F(DrawingTest, FillRectFillsTheRectangleOrWithNullTheScreen) {
    SDL_Rect rect = {10, 20, 5, 6};
    fw->FillRect(&rect, Color::yellow);
    // The count checks the area and the bounds check the place; neither would be enough alone.
    EXPECT_EQ(test::CountOf(screen, test::RgbOf(Color::yellow)), 5 * 6);
    EXPECT_EQ(test::BoundsOf(screen, test::RgbOf(Color::yellow)).x, 10);
    EXPECT_EQ(test::BoundsOf(screen, test::RgbOf(Color::yellow)).y, 20);
    fw->FillRect(nullptr, Color::green);
    EXPECT_EQ(test::CountOf(screen, test::RgbOf(Color::green)),
              fw->GetScreenW() * fw->GetScreenH());
}

// --- Text ----------------------------------------------------------------------

class TextTest : public DrawingTest {
protected:
    // The base class is complete by now, so its framework can load the font. The destructor gives
    // the font back before the base class destroys that framework.
    TextTest() : font(fw->LoadFont(test::FONT_FILE, 24)) { fw->FillRect(nullptr, Color::blue); }
    ~TextTest() override { fw->FreeFont(font); }

    TTF_Font* font;
};

TEST_F(TextTest, ShadowSticksOutAboveAndLeftButNotBeyondTheText) {
    // The plain text gives the reference bounds for the white part of the shadowed text.
    fw->DrawTextA("Hi", 100, 50, font, Color::white, false);
    const SDL_Rect text = test::BoundsOf(screen, test::RgbOf(Color::white));
    ASSERT_GT(text.w, 0);

    fw->FillRect(nullptr, Color::blue);
    fw->DrawShadowedText("Hi", 100, 50, font, Color::white, false);
    const SDL_Rect white = test::BoundsOf(screen, test::RgbOf(Color::white));
    const SDL_Rect black = test::BoundsOf(screen, test::RgbOf(Color::black));
    EXPECT_EQ(white.x, text.x);
    EXPECT_EQ(white.y, text.y);
    ASSERT_GT(black.w, 0);
    // The shadow starts 2 pixels left of and above the text. White pixels may cover the shadow's
    // right or lower end, so those ends get only an upper limit.
    EXPECT_EQ(black.x, text.x - 2);
    EXPECT_EQ(black.y, text.y - 2);
    EXPECT_LE(black.x + black.w, text.x + text.w - 2);
    EXPECT_LE(black.y + black.h, text.y + text.h - 2);
}

TEST_F(TextTest, FpsOverlayIsBlackTextAtTenTen) {
    fw->FillRect(nullptr, Color::white);
    // Run was never called, so the frame rate is still 0 and the overlay must match this text.
    fw->DrawTextA("Fps: 0", 10, 10, font, Color::black, false);
    const SDL_Rect expected = test::BoundsOf(screen, test::RgbOf(Color::black));
    ASSERT_GT(expected.w, 0);

    fw->FillRect(nullptr, Color::white);
    fw->SetDrawFps(true, font);
    fw->DrawFPS();
    const SDL_Rect drawn = test::BoundsOf(screen, test::RgbOf(Color::black));
    // The bounds start at the first black pixel, which may lie a little inside the text's box, so
    // 10 is only a lower limit.
    EXPECT_GE(drawn.x, 10);
    EXPECT_GE(drawn.y, 10);
    EXPECT_EQ(drawn.x, expected.x);
    EXPECT_EQ(drawn.y, expected.y);
    EXPECT_EQ(drawn.w, expected.w);
    EXPECT_EQ(drawn.h, expected.h);
}

TEST_F(TextTest, EmptyTextOrNullFontDrawsNothing) {
    fw->DrawTextA("", 10, 10, font, Color::white, false);
    fw->DrawTextA("", 10, 10, font, Color::white, true);
    fw->DrawTextA("Hi", 10, 10, nullptr, Color::white, true);
    fw->DrawShadowedText("Hi", 10, 10, nullptr, Color::white, false);
    // The overlay is switched on, so only the null font can keep it from drawing.
    fw->SetDrawFps(true, nullptr);
    fw->DrawFPS();
    EXPECT_EQ(test::CountOf(screen, test::RgbOf(Color::blue)), fw->GetScreenW() * fw->GetScreenH());
}

// --- Flip ----------------------------------------------------------------------

TEST(FlipTest, KeepsThePictureWithAndWithoutDoubleBuffering) {
    for (bool doubleBuf : {false, true}) {
        SCOPED_TRACE(doubleBuf ? "double buffered" : "single buffered");
        FrameworkSettings settings = test::SmallSettings();
        settings.doubleBuf = doubleBuf;
        test::ScopedFramework fw(settings);
        SDL_Rect corner = {static_cast<Sint16>(fw->GetScreenW() - 1),
                           static_cast<Sint16>(fw->GetScreenH() - 1), 1, 1};
        // One green pixel in the last corner makes the picture recognisable at both ends, so an
        // empty or shifted buffer after the flip would show.
        fw->FillRect(nullptr, Color::red);
        fw->FillRect(&corner, Color::green);
        fw->Flip();
        EXPECT_EQ(test::RgbAt(fw->GetScreen(), 0, 0), test::RgbOf(Color::red));
        EXPECT_EQ(test::RgbAt(fw->GetScreen(), corner.x, corner.y), test::RgbOf(Color::green));
    }
}

// --- Rectangle overlap ---------------------------------------------------------------

struct CollCase {
    const char* what;
    SDL_Rect a, b;
    bool overlap;
};

TEST(CollTest, OverlapIsStrictAndComputedBeyondSixteenBits) {
    // Touching edges don't overlap: the first rectangle ends at 0 + 10, exactly where its
    // neighbour starts, while a start at 9 shares column 9. For the negative pair, -20 + 15 = -5
    // lies just past -6. In the long ones 32000 + 1000 = 33000 would wrap to -32536 in 16 bits and
    // hide the overlap.
    const CollCase cases[] = {
        {"side by side", {0, 0, 10, 10}, {10, 0, 10, 10}, false},
        {"one column shared", {0, 0, 10, 10}, {9, 0, 10, 10}, true},
        {"corner contact", {0, 0, 10, 10}, {10, 10, 10, 10}, false},
        {"one row shared", {0, 0, 10, 10}, {0, 9, 10, 10}, true},
        {"stacked", {0, 0, 10, 10}, {0, 10, 10, 10}, false},
        {"self", {3, 4, 5, 6}, {3, 4, 5, 6}, true},
        {"negative positions", {-20, -20, 15, 15}, {-6, -6, 4, 4}, true},
        {"right end past 32767", {32000, 0, 1000, 10}, {32760, 0, 5, 10}, true},
        {"bottom end past 32767", {0, 32000, 10, 1000}, {0, 32760, 10, 5}, true},
    };
    test::ScopedFramework fw;
    for (const CollCase& c : cases) {
        SDL_Rect a = c.a;
        SDL_Rect b = c.b;
        EXPECT_EQ(fw->Coll(&a, &b), c.overlap) << c.what;
        // Swapping the arguments must not change the answer.
        EXPECT_EQ(fw->Coll(&b, &a), c.overlap) << c.what << " (swapped)";
    }
}

// --- Pixel access ----------------------------------------------------------------

struct PixelCase {
    int bpp;
    // A raw pixel value in the screen's format, not an RGB colour.
    Uint32 stored;
    Uint32 readBack;
};

TEST(PixelTest, RoundTripsOnSixteenAndThirtyTwoBits) {
    // On 32 bits the top byte comes back as well. On 16 bits only the low half is kept, so
    // 0x1234ABCD reads back as 0xABCD.
    const PixelCase cases[] = {
        {32, 0x00ABCDEFu, 0x00ABCDEFu},
        {32, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {16, 0x1234ABCDu, 0xABCDu},
        {16, 0x0000FFFFu, 0xFFFFu},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, value " << c.stored);
        FrameworkSettings settings = test::SmallSettings();
        settings.scrBpp = c.bpp;
        test::ScopedFramework fw(settings);
        SDL_Surface* screen = fw->GetScreen();
        // The expected values hold only for this depth, so there is no point in going on with
        // another.
        ASSERT_EQ(screen->format->BitsPerPixel, c.bpp);

        // Reading agrees with what SDL itself filled in.
        SDL_Rect one = {7, 5, 1, 1};
        fw->FillRect(nullptr, Color::blue);
        fw->FillRect(&one, Color::yellow);
        EXPECT_EQ(fw->GetPixelColor(7, 5), SDL_MapRGB(screen->format, 255, 255, 0));
        // The neighbours to the right and below catch a wrong step between pixels or between rows.
        EXPECT_EQ(fw->GetPixelColor(8, 5), SDL_MapRGB(screen->format, 0, 0, 255));
        EXPECT_EQ(fw->GetPixelColor(7, 6), SDL_MapRGB(screen->format, 0, 0, 255));

        const int lastX = fw->GetScreenW() - 1;
        const int lastY = fw->GetScreenH() - 1;
        // The last pixel has the largest offset on the screen, so it tests the end of the address
        // range. Its left neighbour must stay blue.
        fw->SetPixelColor(lastX, lastY, c.stored);
        EXPECT_EQ(fw->GetPixelColor(lastX, lastY), c.readBack);
        EXPECT_EQ(fw->GetPixelColor(lastX - 1, lastY), SDL_MapRGB(screen->format, 0, 0, 255));
    }
}

TEST(PixelTest, CoordinatesOutsideTheScreenReadZeroAndWriteNothing) {
    test::ScopedFramework fw;
    fw->FillRect(nullptr, Color::white);
    const int w = fw->GetScreenW();
    const int h = fw->GetScreenH();
    // The first four points each break one limit by a single pixel, with the other coordinate
    // valid, so every limit is tested alone. Without a check and without row padding, (w, 0) would
    // reach pixel (0, 1).
    const int outside[][2] = {{-1, 0}, {0, -1}, {w, 0}, {0, h}, {w + 100, h + 100}};
    for (const auto& p : outside) {
        EXPECT_EQ(fw->GetPixelColor(p[0], p[1]), 0u);
        fw->SetPixelColor(p[0], p[1], 0);
    }
    // The background is white, so a stray write of 0 would lower this count.
    EXPECT_EQ(test::CountOf(fw->GetScreen(), test::RgbOf(Color::white)), w * h);
}

TEST(PixelTest, TwentyFourBitsIsFatalForReadingAndWriting) {
    FrameworkSettings settings = test::SmallSettings();
    settings.scrBpp = 24;
    test::ScopedFramework fw(settings);
    // The framework starts at this depth, and only pixel access ends the program. Point 0,0 is on
    // the screen, so the depth is what stops the call. Reading and writing get a check each,
    // because the first exit would keep the second call from running.
    test::ExpectExit(
        [&] {
            test::LogToStderr();
            fw->GetPixelColor(0, 0);
        },
        1,
        test::LogHas(
            {test::FatalLines("Can't get pixel: Wrong bits per pixel for screen surface!")}));
    test::ExpectExit(
        [&] {
            test::LogToStderr();
            fw->SetPixelColor(0, 0, 0);
        },
        1,
        test::LogHas(
            {test::FatalLines("Can't set pixel: Wrong bits per pixel for screen surface!")}));
}

}  // namespace
