// BlitColorKeyed against the SDL the tests run on, classic SDL 1.2 or
// sdl12-compat: every "SDL gives" below is that SDL's SDL_UpperBlit, called
// on the same surfaces in the same test.
#include "ColorKeyBlit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "MediaFiles.h"
#include "ScreenPixels.h"
#include "TestSupport.h"

namespace {

// The edge cases are worked out for 40 x 30: an 8 x 6 surface at (32,24) ends exactly in the
// corner. Changing the size means changing their positions too.
const int kScreenW = 40;
const int kScreenH = 30;
// Fixed, so that a failing case comes up again when the same build is run; the failure messages
// print it.
const unsigned kSeed = 20240611u;

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

FrameworkSettings SmallScreen() {
    FrameworkSettings settings = test::SmallSettings();
    settings.scrW = kScreenW;
    settings.scrH = kScreenH;
    return settings;
}

// Needs a 32-bit surface and w * h pixels. Rows are copied one by one because the pitch may be
// wider than the row.
void WritePixels(SDL_Surface* surface, const std::vector<Uint32>& pixels) {
    for (int y = 0; y < surface->h; ++y) {
        Uint32* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        std::copy(pixels.begin() + y * surface->w, pixels.begin() + (y + 1) * surface->w, row);
    }
}

// Both ends are included.
int Between(std::mt19937& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}

// The key with the given share; the rest are colours, some of them close to
// the key or with the unused byte set, which the key compare must not confuse.
Uint32 RandomPixel(std::mt19937& rng, Uint32 key, double keyShare) {
    if (std::uniform_real_distribution<double>(0.0, 1.0)(rng) < keyShare) {
        return key;
    }
    switch (rng() % 4) {
        case 0:
            return key | 0xFF000000u;
        case 1:
            // Differs from the key in a single bit, so a compare that drops low colour bits would
            // take it for the key.
            return key ^ 0x00010000u;
        case 2:
            return static_cast<Uint32>(rng());
        default:
            return static_cast<Uint32>(rng()) & 0x00FFFFFFu;
    }
}

// A surface in the screen's format with the magenta key, as LoadImageA makes.
SurfacePtr MakeKeyedSurface(const SDL_PixelFormat* format, int w, int h, std::mt19937& rng,
                            double keyShare) {
    // The alpha mask is 0: a surface with an alpha channel is not eligible for the fast path.
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, format->Rmask,
                                                format->Gmask, format->Bmask, 0);
    const Uint32 key = SDL_MapRGB(format, 255, 0, 255);
    std::vector<Uint32> pixels(static_cast<size_t>(w) * h);
    for (Uint32& pixel : pixels) {
        pixel = RandomPixel(rng, key, keyShare);
    }
    WritePixels(surface, pixels);
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, key);
    return SurfacePtr(surface, SDL_FreeSurface);
}

// SDL_Rect keeps positions in signed and sizes in unsigned 16 bits, so callers stay within -32768
// to 32767 and 0 to 65535; other values would wrap in the casts.
SDL_Rect Rect(int x, int y, int w, int h) {
    SDL_Rect rect;
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
    rect.w = static_cast<Uint16>(w);
    rect.h = static_cast<Uint16>(h);
    return rect;
}

// Input of one blit, replayed unchanged through SDL and through the code under test. The surface
// is borrowed and must outlive the case. With hasSrc or hasClip false, a null pointer is passed
// and the matching rectangle is ignored.
struct BlitCase {
    SDL_Surface* surface;
    bool hasSrc;
    SDL_Rect src;
    SDL_Rect dst;
    bool hasClip;
    SDL_Rect clip;

    std::string Describe() const {
        // snprintf cuts a description that does not fit, so the text is always terminated.
        char text[_MAX_STR_LENGTH];
        std::snprintf(text, sizeof(text),
                      "surface %dx%d, src %s(%d,%d,%u,%u), dst (%d,%d), clip %s(%d,%d,%u,%u)",
                      surface->w, surface->h, hasSrc ? "" : "none ", src.x, src.y, src.w, src.h,
                      dst.x, dst.y, hasClip ? "" : "none ", clip.x, clip.y, clip.w, clip.h);
        return text;
    }
};

// Everything a blit can change that the tests compare: its return value, the rectangle written
// back and the whole screen.
struct BlitOutcome {
    int result;
    SDL_Rect dst;
    std::vector<Uint32> screen;
};

// Restores the screen to start, applies the case's clip and runs one blit.
template <typename Blit>
BlitOutcome RunBlit(SDL_Surface* screen, const std::vector<Uint32>& start, const BlitCase& c,
                    Blit blit) {
    // Pixels are written directly to memory, so a clip left by the previous case does not hold
    // them back.
    WritePixels(screen, start);
    SDL_SetClipRect(screen, c.hasClip ? &c.clip : nullptr);
    // Working copies: the blit writes its result into dst, while c must stay intact for the next
    // implementation. The source rectangle is expected to come back unchanged.
    SDL_Rect src = c.src;
    SDL_Rect dst = c.dst;
    const int result = blit(c.surface, c.hasSrc ? &src : nullptr, &dst);
    EXPECT_EQ(src.x, c.src.x);
    EXPECT_EQ(src.w, c.src.w);
    // The clip stays set on return, which RandomDrawsMatchSdlBitForBit relies on for its extra
    // draw.
    return BlitOutcome{result, dst, test::PixelsOf(screen)};
}

// Framework::Draw returns nothing, so its result is not compared. Where
// nothing is drawn only w and h (0) are promised: classic SDL 1.2 and
// sdl12-compat write back different x and y when a far-off position
// overflows 16 bits.
::testing::AssertionResult SameOutcome(const BlitOutcome& expected, const BlitOutcome& actual,
                                       bool compareResult) {
    if (compareResult && expected.result != actual.result) {
        return ::testing::AssertionFailure()
               << "result " << actual.result << ", SDL gives " << expected.result;
    }
    const SDL_Rect& e = expected.dst;
    const SDL_Rect& a = actual.dst;
    // An empty rectangle in SDL's answer means that nothing was drawn.
    const bool positionPromised = e.w != 0 && e.h != 0;
    if ((positionPromised && (e.x != a.x || e.y != a.y)) || e.w != a.w || e.h != a.h) {
        return ::testing::AssertionFailure()
               << "rectangle (" << a.x << "," << a.y << "," << a.w << "," << a.h << "), SDL gives ("
               << e.x << "," << e.y << "," << e.w << "," << e.h << ")";
    }
    // Stops at the first difference. The index turns into a position by the screen width: 85 is
    // pixel (5,2), as 85 = 2 * 40 + 5.
    for (size_t i = 0; i < expected.screen.size(); ++i) {
        if (expected.screen[i] != actual.screen[i]) {
            return ::testing::AssertionFailure()
                   << "pixel (" << i % kScreenW << "," << i / kScreenW << ") is " << std::hex
                   << actual.screen[i] << ", SDL gives " << expected.screen[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Holds a small screen, a seeded generator and one random background. Each BlitOutcome helper
// starts from that same background, so two outcomes for one case can be compared directly.
class ColorKeyBlitTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so fw has to stay above screen,
    // which is taken from it.
    ColorKeyBlitTest() : fw(SmallScreen()), screen(fw->GetScreen()), rng(kSeed) {
        start.resize(static_cast<size_t>(kScreenW) * kScreenH);
        for (Uint32& pixel : start) {
            // All 32 bits are random, so a blit that disturbs the unused byte of a pixel it should
            // skip is noticed as well.
            pixel = static_cast<Uint32>(rng());
        }
    }
    // Runs before fw is destroyed, while the screen still exists.
    ~ColorKeyBlitTest() override { SDL_SetClipRect(screen, nullptr); }

    // The reference result, from SDL itself.
    BlitOutcome BySdl(const BlitCase& c) {
        return RunBlit(screen, start, c, [this](SDL_Surface* s, SDL_Rect* src, SDL_Rect* dst) {
            return SDL_UpperBlit(s, src, screen, dst);
        });
    }
    BlitOutcome ByFunction(const BlitCase& c) {
        return RunBlit(screen, start, c, [this](SDL_Surface* s, SDL_Rect* src, SDL_Rect* dst) {
            return BlitColorKeyed(s, src, screen, dst);
        });
    }
    // Without a source rectangle both whole-surface forms take turns.
    BlitOutcome ByDraw(const BlitCase& c, bool rectForm) {
        return RunBlit(screen, start, c,
                       [this, rectForm](SDL_Surface* s, SDL_Rect* src, SDL_Rect* dst) {
                           if (src == nullptr && rectForm) {
                               fw->Draw(s, dst);
                           } else {
                               fw->Draw(s, src, dst);
                           }
                           // Draw has no result to pass on; callers compare with compareResult
                           // false.
                           return 0;
                       });
    }

    // Picks rectangles that lie inside, across and wholly outside the surface and the screen, so
    // that every side gets clipped in some cases.
    BlitCase RandomCase(SDL_Surface* surface) {
        const int w = surface->w;
        const int h = surface->h;
        BlitCase c{surface,          rng() % 3 != 0, Rect(0, 0, 0, 0),
                   Rect(0, 0, 0, 0), rng() % 2 == 0, Rect(0, 0, 0, 0)};
        // A third of the cases have no source rectangle and blit the whole surface.
        if (c.hasSrc) {
            // Sizes run from 0, an empty source, to 6 more than the surface, which has to be cut
            // down to it.
            c.src = Rect(Between(rng, -w - 3, w + 3), Between(rng, -h - 3, h + 3),
                         Between(rng, 0, w + 6), Between(rng, 0, h + 6));
        }
        // The random width and height are noise: a blit takes its size from the source and must
        // overwrite both.
        c.dst = Rect(Between(rng, -w - 3, kScreenW + 3), Between(rng, -h - 3, kScreenH + 3),
                     Between(rng, 0, 0xFFFF), Between(rng, 0, 0xFFFF));
        // About one case in twenty sits at the limits of 16 bits, where a clipping shift can
        // overflow: 32760 moved by 10 is already past 32767.
        if (rng() % 20 == 0) {
            const int extremes[] = {-32768, 32767, 32760};
            c.dst.x = static_cast<Sint16>(extremes[rng() % 3]);
            c.dst.y = static_cast<Sint16>(extremes[rng() % 3]);
        }
        if (c.hasClip) {
            // The clip may start off the screen or reach beyond it; SDL_SetClipRect cuts it to the
            // screen.
            c.clip = Rect(Between(rng, -5, kScreenW), Between(rng, -5, kScreenH),
                          Between(rng, 0, kScreenW + 5), Between(rng, 0, kScreenH + 5));
        }
        return c;
    }

    // Sizes reach 20 past the screen each way, and one in eight is a single pixel. The key shares
    // include none and all, where a row is one unbroken run.
    SurfacePtr RandomSurface() {
        const double keyShares[] = {0.0, 0.05, 0.5, 0.95, 1.0};
        const bool tiny = rng() % 8 == 0;
        const int w = tiny ? 1 : Between(rng, 1, kScreenW + 20);
        const int h = tiny ? 1 : Between(rng, 1, kScreenH + 20);
        return MakeKeyedSurface(screen->format, w, h, rng, keyShares[rng() % 5]);
    }

    test::ScopedFramework fw;
    // Borrowed from the framework and not freed here.
    SDL_Surface* screen;
    std::mt19937 rng;
    std::vector<Uint32> start;
};

TEST_F(ColorKeyBlitTest, RandomBlitsMatchSdlBitForBit) {
    for (int i = 0; i < 400; ++i) {
        SurfacePtr surface = RandomSurface();
        const BlitCase c = RandomCase(surface.get());
        // Without this the blit could fall back to SDL, and the test would compare SDL with
        // itself.
        ASSERT_TRUE(CanBlitColorKeyedFast(c.surface, screen));
        const BlitOutcome expected = BySdl(c);
        ASSERT_TRUE(SameOutcome(expected, ByFunction(c), true))
            << "seed " << kSeed << ", case " << i << ": " << c.Describe();
    }
}

TEST_F(ColorKeyBlitTest, RandomDrawsMatchSdlBitForBit) {
    for (int i = 0; i < 200; ++i) {
        SurfacePtr surface = RandomSurface();
        const BlitCase c = RandomCase(surface.get());
        const BlitOutcome expected = BySdl(c);
        // Even cases let ByDraw use the two-argument form when there is no source rectangle; odd
        // ones pass the null source on.
        ASSERT_TRUE(SameOutcome(expected, ByDraw(c, i % 2 == 0), false))
            << "seed " << kSeed << ", case " << i << ": " << c.Describe();

        // The position form keeps its rectangle to itself: only pixels count.
        if (!c.hasSrc) {
            // Only the pixels are reset. The clip is still the one ByDraw set, which the expected
            // screen was made with.
            WritePixels(screen, start);
            fw->Draw(c.surface, c.dst.x, c.dst.y);
            ASSERT_EQ(test::PixelsOf(screen), expected.screen)
                << "seed " << kSeed << ", case " << i << ": " << c.Describe();
        }
    }
}

// Like BlitCase, but with the size and key share of a surface that is built when the case runs.
struct EdgeCase {
    const char* name;
    int w;
    int h;
    double keyShare;
    bool hasSrc;
    SDL_Rect src;
    SDL_Rect dst;
    bool hasClip;
    SDL_Rect clip;
};

TEST_F(ColorKeyBlitTest, EdgeCasesMatchSdl) {
    // Fills the slots of unused rectangles; hasSrc and hasClip decide whether a rectangle counts.
    const SDL_Rect none = Rect(0, 0, 0, 0);
    // Each position is chosen against the 40 x 30 screen. An 8-wide surface at x = 33 would end at
    // 41 and loses one column; at x = -7 just one column is left, and 6 rows at y = -5 leave one
    // row. A source starting at -10 moves the position right by 10, so 32767 becomes 32777, or
    // -32759 in 16 bits.
    const EdgeCase cases[] = {
        {"flush with the bottom-right corner", 8, 6, 0.3, false, none, Rect(32, 24, 0, 0), false,
         none},
        {"one column past the right edge", 8, 6, 0.3, false, none, Rect(33, 0, 0, 0), false, none},
        {"just right of the screen", 8, 6, 0.3, false, none, Rect(40, 0, 0, 0), false, none},
        {"just above the screen", 8, 6, 0.3, false, none, Rect(0, -6, 0, 0), false, none},
        {"last row only, from above", 8, 6, 0.3, false, none, Rect(3, -5, 0, 0), false, none},
        {"last column only, from the left", 8, 6, 0.3, false, none, Rect(-7, 3, 0, 0), false, none},
        {"one key pixel", 1, 1, 1.0, false, none, Rect(0, 0, 0, 0), false, none},
        {"one coloured pixel in the last corner", 1, 1, 0.0, false, none, Rect(39, 29, 0, 0), false,
         none},
        {"key-only surface over the whole screen", 50, 40, 1.0, false, none, Rect(-5, -5, 0, 0),
         false, none},
        {"key-free surface over the whole screen", 50, 40, 0.0, false, none, Rect(-5, -5, 0, 0),
         false, none},
        {"source right of the surface", 8, 6, 0.3, true, Rect(8, 0, 4, 4), Rect(5, 5, 0, 0), false,
         none},
        {"source above the surface", 8, 6, 0.3, true, Rect(0, -4, 4, 4), Rect(5, 5, 0, 0), false,
         none},
        {"source from before the surface's corner", 8, 6, 0.3, true, Rect(-3, -2, 6, 6),
         Rect(10, 10, 0, 0), false, none},
        {"empty source", 8, 6, 0.3, true, Rect(0, 0, 0, 0), Rect(5, 5, 0, 0), false, none},
        {"source shift wraps x in 16 bits", 8, 6, 0.3, true, Rect(-10, 0, 8, 6),
         Rect(32767, 0, 0, 0), false, none},
        {"most negative position", 8, 6, 0.3, false, none, Rect(-32768, -32768, 0, 0), false, none},
        {"empty clip rectangle", 8, 6, 0.3, false, none, Rect(8, 8, 0, 0), true,
         Rect(10, 10, 0, 0)},
        {"clip inside the surface", 20, 20, 0.3, false, none, Rect(0, 0, 0, 0), true,
         Rect(5, 5, 3, 3)},
        {"clip edge meets the surface's edge", 8, 6, 0.3, false, none, Rect(12, 0, 0, 0), true,
         Rect(0, 0, 12, 30)},
    };
    for (const EdgeCase& edge : cases) {
        SurfacePtr surface = MakeKeyedSurface(screen->format, edge.w, edge.h, rng, edge.keyShare);
        const BlitCase c{surface.get(), edge.hasSrc, edge.src, edge.dst, edge.hasClip, edge.clip};
        const BlitOutcome expected = BySdl(c);
        EXPECT_TRUE(SameOutcome(expected, ByFunction(c), true)) << edge.name;
        // With a source rectangle the true has no effect, and the three-argument Draw is used.
        EXPECT_TRUE(SameOutcome(expected, ByDraw(c, true), false)) << edge.name << " (Draw)";
    }
}

TEST_F(ColorKeyBlitTest, LockedOrNullSurfacesFailLikeSdl) {
    SurfacePtr surface = MakeKeyedSurface(screen->format, 8, 6, rng, 0.3);
    const BlitCase c{surface.get(),     false, Rect(0, 0, 0, 0),
                     Rect(-2, 3, 7, 7), false, Rect(0, 0, 0, 0)};
    // A lock on either side must stop the blit, so source and screen take turns.
    for (SDL_Surface* locked : {surface.get(), screen}) {
        SDL_LockSurface(locked);
        // Both blits run under the same lock. Resetting the screen still works, because it writes
        // to memory without going through SDL.
        const BlitOutcome expected = BySdl(c);
        const BlitOutcome actual = ByFunction(c);
        SDL_UnlockSurface(locked);
        // Pins down that SDL really refuses; agreement alone would also hold if both had drawn.
        EXPECT_EQ(expected.result, -1);
        EXPECT_TRUE(SameOutcome(expected, actual, true));
        EXPECT_EQ(test::PixelsOf(screen), start);
    }
    SDL_Rect dst = c.dst;
    // A null surface is reported as -1 and must not be dereferenced.
    EXPECT_EQ(BlitColorKeyed(nullptr, nullptr, screen, &dst), -1);
    EXPECT_EQ(BlitColorKeyed(surface.get(), nullptr, nullptr, &dst), -1);
}

// A negative source offset that carries the position past 16 bits draws
// nothing, through the fast path and through SDL alike. Classic SDL 1.2
// wraps such a position round to the screen's far edge: with a surface wide
// or tall enough it would draw there.
TEST_F(ColorKeyBlitTest, PositionsPastSixteenBitsDrawNothing) {
    const SDL_Rect none = Rect(0, 0, 0, 0);
    // 32767 + 32768 is 65535, which reads as -1 in 16 bits, and from -1 these surfaces would reach
    // across the screen. 16383 is the widest 32-bit surface whose pitch, 65532, still fits 16
    // bits.
    const struct {
        const char* name;
        int w;
        int h;
        SDL_Rect src;
        SDL_Rect dst;
    } cases[] = {
        {"x", 16383, 2, Rect(-32768, 0, 65535, 2), Rect(32767, 3, 0, 0)},
        {"y", 2, 40000, Rect(0, -32768, 2, 65535), Rect(3, 32767, 0, 0)},
    };
    for (const auto& far : cases) {
        // A key share of 0 makes a stray draw visible, since no pixels are set to the key on
        // purpose.
        SurfacePtr keyed = MakeKeyedSurface(screen->format, far.w, far.h, rng, 0.0);
        // Surface alpha sends the same pixels through SDL_UpperBlit.
        SurfacePtr blended = MakeKeyedSurface(screen->format, far.w, far.h, rng, 0.0);
        SDL_SetAlpha(blended.get(), SDL_SRCALPHA, 200);
        for (SDL_Surface* surface : {keyed.get(), blended.get()}) {
            SCOPED_TRACE(std::string(far.name) +
                         (surface == keyed.get() ? ", fast path" : ", through SDL"));
            const BlitOutcome outcome =
                ByFunction(BlitCase{surface, true, far.src, far.dst, false, none});
            // A blit that is clipped away entirely counts as success, with an empty rectangle.
            EXPECT_EQ(outcome.result, 0);
            EXPECT_EQ(outcome.dst.w, 0);
            EXPECT_EQ(outcome.dst.h, 0);
            EXPECT_EQ(outcome.screen, start);
        }
    }
}

// A surface whose pixels start one row into its memory must be locked before
// it is read: SDL only adds that offset while the surface is locked.
TEST_F(ColorKeyBlitTest, SurfacesThatMustBeLockedAreLocked) {
    SurfacePtr surface = MakeKeyedSurface(screen->format, 8, 7, rng, 0.3);
    // Seven rows were allocated and one is skipped by the offset, so six remain. A height of 7
    // would read past the end of the memory.
    surface->h = 6;
    surface->offset = surface->pitch;
    ASSERT_TRUE(SDL_MUSTLOCK(surface.get()));
    const BlitCase c{surface.get(),    true,  Rect(1, 1, 6, 5),
                     Rect(3, 4, 0, 0), false, Rect(0, 0, 0, 0)};
    // SDL locks the surface itself for its blit, so its pixels come from the shifted rows and show
    // up a copy that starts at the wrong one.
    const BlitOutcome expected = BySdl(c);
    EXPECT_TRUE(SameOutcome(expected, ByFunction(c), true));
    // SDL refuses to blit a surface still locked.
    SDL_Rect again = c.dst;
    EXPECT_EQ(SDL_UpperBlit(surface.get(), nullptr, screen, &again), 0) << SDL_GetError();
    // Puts back the values the surface was created with before it is freed.
    surface->offset = 0;
    surface->h = 7;
}

// Each variant breaks one condition of the fast path. BlitColorKeyed must then still give SDL's
// pixels, rectangle and return value, so callers need not ask first.
TEST_F(ColorKeyBlitTest, OtherBlitsGoThroughSdlWithSdlsResult) {
    const SDL_PixelFormat* f = screen->format;
    const Uint32 key = SDL_MapRGB(f, 255, 0, 255);
    // keyFlags of 0 switches the colour key off, and alpha adds surface alpha on top of the key.
    struct Variant {
        const char* name;
        int bpp;
        Uint32 amask;
        Uint32 keyFlags;
        bool alpha;
    };
    const Variant variants[] = {
        {"no colour key", 32, 0, 0, false},
        {"colour key with surface alpha", 32, 0, SDL_SRCCOLORKEY, true},
        {"colour key with RLE", 32, 0, SDL_SRCCOLORKEY | SDL_RLEACCEL, false},
        {"colour key on a 16-bit surface", 16, 0, SDL_SRCCOLORKEY, false},
        {"colour key on a surface with an alpha channel", 32, 0xFF000000u, SDL_SRCCOLORKEY, false},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        SDL_Surface* raw =
            v.bpp == 16 ? SDL_CreateRGBSurface(SDL_SWSURFACE, 12, 9, 16, 0xF800, 0x07E0, 0x001F, 0)
                        : SDL_CreateRGBSurface(SDL_SWSURFACE, 12, 9, 32, f->Rmask, f->Gmask,
                                               f->Bmask, v.amask);
        // Takes ownership before the null check; a null pointer is never passed to the deleter.
        SurfacePtr surface(raw, SDL_FreeSurface);
        ASSERT_NE(raw, nullptr);
        // Mapped in the surface's own format: on the 16-bit surface magenta is 0xF81F, and with an
        // alpha channel it also carries opaque alpha bits.
        const Uint32 surfaceKey = SDL_MapRGB(raw->format, 255, 0, 255);
        // The alpha of 128 is only stored where the surface has an alpha channel; the other
        // formats drop it.
        SDL_FillRect(raw, nullptr, SDL_MapRGBA(raw->format, 10, 200, 30, 128));
        // A 5 x 4 block of key colour inside the 12 x 9 surface, so each blit can meet both kinds
        // of pixel.
        SDL_Rect keyed = Rect(2, 2, 5, 4);
        SDL_FillRect(raw, &keyed, surfaceKey);
        SDL_SetColorKey(raw, v.keyFlags, v.bpp == 16 ? surfaceKey : key);
        if (v.alpha) {
            SDL_SetAlpha(raw, SDL_SRCALPHA, 128);
        }
        // sdl12-compat neither applies nor reports RLE: there an RLE request
        // leaves a plain colour-keyed surface, whose blit may be taken.
        const bool rleIgnored =
            (v.keyFlags & SDL_RLEACCEL) != 0 && (raw->flags & (SDL_RLEACCEL | SDL_RLEACCELOK)) == 0;
        // Only the question of eligibility is skipped then; the comparison with SDL below runs for
        // every variant.
        if (!rleIgnored) {
            EXPECT_FALSE(CanBlitColorKeyedFast(raw, screen));
        }
        for (int i = 0; i < 20; ++i) {
            const BlitCase c = RandomCase(raw);
            const BlitOutcome expected = BySdl(c);
            ASSERT_TRUE(SameOutcome(expected, ByFunction(c), true)) << "case " << i;
        }
    }
}

// The images the game loads must take the fast path, or none of it pays off.
TEST_F(ColorKeyBlitTest, LoadedImagesWithTheKeyTakeTheFastPath) {
    // The file has 24-bit pixels while the screen has 32, so the loaded surface qualifies only
    // once it is in a format that the fast path accepts.
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 6, 4, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    ASSERT_NE(picture, nullptr);
    SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, 255, 0, 255));
    const test::ScratchDir dir;
    const std::string file = dir.File("colorkeyblit.bmp");
    ASSERT_TRUE(test::WriteBmp(file, picture));
    // The images below come from the file, so the picture is no longer needed.
    SDL_FreeSurface(picture);

    SurfacePtr keyed(fw->LoadImageA(file, true), SDL_FreeSurface);
    // The same file without the key must be refused, which shows that the key and not the format
    // makes the difference.
    SurfacePtr plain(fw->LoadImageA(file, false), SDL_FreeSurface);
    EXPECT_TRUE(CanBlitColorKeyedFast(keyed.get(), screen));
    EXPECT_FALSE(CanBlitColorKeyedFast(plain.get(), screen));
    // A surface is not eligible as its own destination.
    EXPECT_FALSE(CanBlitColorKeyedFast(keyed.get(), keyed.get()));
}

#if QUELLOR_HAVE_SSE2_BLIT
// The portable copy serves targets without SSE2; here it must agree with the
// SSE2 one (checked against SDL above) at every length and alignment,
// and neither may touch a pixel past the row.
TEST(ColorKeyRowCopyTest, PortableAndSse2CopiesAgree) {
    // Works on plain vectors, so it needs neither the fixture nor a screen.
    std::mt19937 rng(kSeed);
    const Uint32 key = 0x00FF00FFu;
    // Covers the 24 colour bits and leaves out the top byte, which RandomPixel sometimes sets.
    const Uint32 keep = 0x00FFFFFFu;
    for (double keyShare : {0.0, 0.3, 0.9, 1.0}) {
        // An SSE2 register holds four 32-bit pixels. Counts 0 to 37 cover the empty row, rows
        // shorter than one register, and every remainder after up to nine full ones.
        for (int count = 0; count <= 37; ++count) {
            // Each step moves the start by 4 bytes, so the four offsets go through every position
            // a pixel can have in a 16-byte block.
            for (int offset = 0; offset < 4; ++offset) {
                // Eight spare pixels leave a margin of offset pixels before the row and at least
                // five after it, even at offset 3.
                std::vector<Uint32> src(count + 8);
                for (Uint32& pixel : src) {
                    pixel = RandomPixel(rng, key, keyShare);
                }
                std::vector<Uint32> portable(count + 8);
                for (Uint32& pixel : portable) {
                    pixel = static_cast<Uint32>(rng());
                }
                // Both copies start from the same random destination, so a pixel skipped for its
                // key must keep the same old value in each.
                std::vector<Uint32> sse2 = portable;
                const std::vector<Uint32> before = portable;
                CopyUnkeyedPixels(src.data() + offset, portable.data() + offset, count, key, keep);
                CopyUnkeyedPixelsSse2(src.data() + offset, sse2.data() + offset, count, key, keep);
                // Compares the margins too. Checking one of the two vectors against before is
                // therefore enough to prove that neither copy left the row.
                ASSERT_EQ(portable, sse2) << "count " << count << ", offset " << offset;
                for (int i = 0; i < count + 8; ++i) {
                    if (i < offset || i >= offset + count) {
                        ASSERT_EQ(portable[i], before[i]) << "count " << count << ", index " << i;
                    }
                }
            }
        }
    }
}
#endif

}  // namespace
