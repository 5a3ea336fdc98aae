#include "TextCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaFiles.h"
#include "ResourceManager.h"
#include "TestSupport.h"

namespace {

const SDL_Color WHITE = {255, 255, 255, 0};
const SDL_Color ORANGE = {255, 128, 0, 0};

// A cached surface is the very object handed out before; a fresh render is
// not. Writing a marker into a surface's first pixel tells the two apart
// (a pointer comparison could not: a fresh surface may reuse the address of
// one just freed). Blended surfaces have 32-bit pixels.
const Uint32 MARKER = 0x5a5a5a5a;

void Mark(SDL_Surface* surface) {
    static_cast<Uint32*>(surface->pixels)[0] = MARKER;
}

bool IsMarked(SDL_Surface* surface) {
    return static_cast<Uint32*>(surface->pixels)[0] == MARKER;
}

class TextCacheTest : public ::testing::Test {
protected:
    TextCacheTest()
        : font(TTF_OpenFont(test::FONT_FILE, 20)), other(TTF_OpenFont(test::FONT_FILE, 20)) {}
    ~TextCacheTest() override {
        fw->FreeFont(font);
        fw->FreeFont(other);
    }

    SDL_Surface* Blended(TextCache& cache, const std::string& text, TTF_Font* in = nullptr) {
        return cache.Get(in == nullptr ? font : in, text, WHITE, TextKind::BLENDED);
    }

    test::ScopedFramework fw;
    TTF_Font* font;
    TTF_Font* other;  // the same file and size: only the key tells them apart
};

TEST_F(TextCacheTest, EachPartOfTheKeyGetsItsOwnEntryAndTheSameKeyHits) {
    ASSERT_NE(font, nullptr);
    ASSERT_NE(other, nullptr);
    TextCache cache;
    SDL_Surface* first = cache.Get(font, "Score: 1", WHITE, TextKind::BLENDED);
    ASSERT_NE(first, nullptr);
    Mark(first);

    const struct {
        const char* what;
        TTF_Font* font;
        const char* text;
        SDL_Color color;
        TextKind kind;
    } misses[] = {
        {"other font", other, "Score: 1", WHITE, TextKind::BLENDED},
        {"other text", font, "Score: 2", WHITE, TextKind::BLENDED},
        {"other colour", font, "Score: 1", ORANGE, TextKind::BLENDED},
        {"other kind", font, "Score: 1", WHITE, TextKind::SOLID},
    };
    for (const auto& miss : misses) {
        SDL_Surface* got = cache.Get(miss.font, miss.text, miss.color, miss.kind);
        ASSERT_NE(got, nullptr) << miss.what;
        EXPECT_NE(got, first) << miss.what;
        // Solid surfaces are 8 bits wide: the marker would run past them.
        if (miss.kind == TextKind::BLENDED) {
            EXPECT_FALSE(IsMarked(got)) << miss.what;
        }
    }
    EXPECT_EQ(cache.GetSize(), 5u);

    // SDL_Color's fourth byte is not part of the picture, so not of the key.
    const SDL_Color whiteOtherUnused = {255, 255, 255, 77};
    SDL_Surface* again = cache.Get(font, "Score: 1", whiteOtherUnused, TextKind::BLENDED);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(IsMarked(again));
    EXPECT_EQ(cache.GetSize(), 5u);
}

TEST_F(TextCacheTest, TheLeastRecentlyUsedEntryMakesRoom) {
    TextCache cache(3);
    SDL_Surface* a = Blended(cache, "a");
    Mark(a);
    Mark(Blended(cache, "b"));
    Mark(Blended(cache, "c"));
    EXPECT_TRUE(IsMarked(Blended(cache, "a")));  // a is now the most recent
    Blended(cache, "d");                         // so b goes
    EXPECT_EQ(cache.GetSize(), 3u);
    EXPECT_TRUE(IsMarked(Blended(cache, "a")));
    EXPECT_TRUE(IsMarked(Blended(cache, "c")));
    EXPECT_FALSE(IsMarked(Blended(cache, "b")));  // rendered anew; d went
    EXPECT_EQ(cache.GetSize(), 3u);
}

TEST_F(TextCacheTest, StaysWithinItsBoundOverALongRunOfChangingTexts) {
    const TextCache& cache = fw->GetTextCache();
    ASSERT_EQ(cache.GetCapacity(), TextCache::DEFAULT_CAPACITY);
    // A game's worth of scores in both kinds, with a message drawn every
    // frame in between, as the game screen does.
    fw->DrawTextA("Press Enter", 0, 0, font, WHITE, true);
    for (int score = 0; score < 2000; ++score) {
        const std::string text = "Score: " + std::to_string(score);
        fw->DrawTextA(text, 10, 568, font, WHITE, score % 2 == 0);
        fw->DrawTextA("Press Enter", 0, 0, font, WHITE, true);
        ASSERT_LE(cache.GetSize(), cache.GetCapacity()) << text;
    }
    EXPECT_EQ(cache.GetSize(), cache.GetCapacity());

    TextCache small(0);  // taken as 1: the text just rendered must fit
    EXPECT_EQ(small.GetCapacity(), 1u);
    EXPECT_NE(Blended(small, "x"), nullptr);
    EXPECT_NE(Blended(small, "y"), nullptr);
    EXPECT_EQ(small.GetSize(), 1u);
}

TEST_F(TextCacheTest, NothingRenderedIsNotCached) {
    TextCache cache;
    EXPECT_EQ(cache.Get(font, "", WHITE, TextKind::SOLID), nullptr);
    EXPECT_EQ(cache.Get(nullptr, "Hi", WHITE, TextKind::BLENDED), nullptr);
    EXPECT_EQ(cache.GetSize(), 0u);
}

TEST_F(TextCacheTest, ForgettingAFontDropsOnlyItsEntries) {
    TextCache cache;
    Blended(cache, "a");
    Blended(cache, "b");
    Mark(Blended(cache, "a", other));
    cache.Forget(font);
    EXPECT_EQ(cache.GetSize(), 1u);
    EXPECT_TRUE(IsMarked(Blended(cache, "a", other)));
    cache.Clear();
    EXPECT_EQ(cache.GetSize(), 0u);
}

// The framework frees a font's texts with the font, whoever frees it: its
// own FreeFont or the resource manager that loaded it.
TEST_F(TextCacheTest, FreeingAFontFreesItsTextsInTheFramework) {
    const TextCache& cache = fw->GetTextCache();
    fw->DrawTextA("kept", 0, 0, font, WHITE, false);
    {
        test::ScratchDir scratch;
        ASSERT_TRUE(test::WriteFont("fonts/big.ttf"));
        test::WriteFile("list.txt", "fonts/big.ttf\n");
        ResourceManager manager("list.txt");
        fw->DrawTextA("one", 0, 0, manager.GetFont("big"), WHITE, false);
        fw->DrawTextA("two", 0, 0, manager.GetFont("big"), WHITE, true);
        EXPECT_EQ(cache.GetSize(), 3u);
    }
    EXPECT_EQ(cache.GetSize(), 1u);

    fw->DrawTextA("gone", 0, 0, other, WHITE, true);
    fw->FreeFont(other);
    other = nullptr;
    EXPECT_EQ(cache.GetSize(), 1u);
}

// A screen full of text, drawn the old way (render, blit, free) and through
// the cache: on its first pass (every text a miss), again (every text a hit)
// and after other texts have pushed some of it out. The background varies,
// so that a blended edge drawn wrongly would show.
TEST_F(TextCacheTest, ScreensDrawnWithAndWithoutTheCacheAreIdentical) {
    SDL_Surface* screen = fw->GetScreen();
    const struct {
        const char* text;
        int x, y;
        SDL_Color color;
        bool blended;
        bool shadowed;
    } texts[] = {
        {"Score: 300", 10, 100, WHITE, true, false},
        {"Score: 0", 120, 100, WHITE, true, false},
        {"Fps: 97", 10, 10, {0, 0, 0, 0}, false, false},
        {"Player 1 has won this round.", 5, 50, {255, 0, 0, 0}, true, true},
        {"Press Enter to start a new round!", 5, 75, {255, 255, 0, 0}, true, true},
        {"Score: 300", 12, 102, ORANGE, false, true},  // overlaps the first, solid
    };
    auto background = [&] {
        for (int x = 0; x < fw->GetScreenW(); x += 4) {
            const Uint8 level = static_cast<Uint8>(x * 255 / fw->GetScreenW());
            SDL_Rect column = {static_cast<Sint16>(x), 0, 4, static_cast<Uint16>(fw->GetScreenH())};
            fw->FillRect(&column, SDL_Color{level, static_cast<Uint8>(255 - level), 90, 0});
        }
    };
    auto uncached = [&](const std::string& text, int x, int y, SDL_Color color, bool blended) {
        SDL_Surface* rendered = blended ? TTF_RenderText_Blended(font, text.c_str(), color)
                                        : TTF_RenderText_Solid(font, text.c_str(), color);
        ASSERT_NE(rendered, nullptr);
        fw->Draw(rendered, x, y);
        SDL_FreeSurface(rendered);
    };
    background();
    for (const auto& t : texts) {
        if (t.shadowed) {
            uncached(t.text, t.x - 2, t.y - 2, Color::black, t.blended);
        }
        uncached(t.text, t.x, t.y, t.color, t.blended);
    }
    const std::vector<Uint32> expected = test::PixelsOf(screen);

    auto cached = [&](bool firstInOrange) {
        background();
        for (const auto& t : texts) {
            const SDL_Color color = firstInOrange && &t == &texts[0] ? ORANGE : t.color;
            if (t.shadowed) {
                fw->DrawShadowedText(t.text, t.x, t.y, font, color, t.blended);
            } else {
                fw->DrawTextA(t.text, t.x, t.y, font, color, t.blended);
            }
        }
        return test::PixelsOf(screen);
    };
    EXPECT_TRUE(cached(false) == expected) << "first pass";
    EXPECT_TRUE(cached(false) == expected) << "from the cache";
    for (int i = 0; i < 60; ++i) {
        fw->DrawTextA("Score: " + std::to_string(i), 0, 0, font, WHITE, true);
    }
    EXPECT_TRUE(cached(false) == expected) << "partly rendered anew";
    // The comparison notices one text in another colour.
    EXPECT_FALSE(cached(true) == expected);
}

}  // namespace
