// The game's title screen: C chooses a match against the computer where it
// may be chosen, and the line on the picture says so; Escape, Enter and the
// picture are the splash's.
#include "TitleScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaFiles.h"
#include "ScreenPixels.h"
#include "TestSupport.h"

namespace {

const SDL_Color BLUE = {20, 40, 160, 0};

// Writes the font, a one-colour picture and the text file naming both, which the titles are built
// from. The dir member is constructed before the constructor's body runs, so the scratch directory
// exists by the time the files are written.
class TitleScreenTest : public ::testing::Test {
protected:
    TitleScreenTest() {
        EXPECT_TRUE(test::WriteFont("fonts/font.ttf"));
        test::WriteBmp("gfx/splash.bmp", 800, 600, BLUE);
        test::WriteFile("splash.txt", "gfx/splash.bmp\nfonts/font.ttf\nMedium\n");
        test::ReleaseAllKeys();
    }
    ~TitleScreenTest() override { test::ReleaseAllKeys(); }

    test::ScratchDir dir;
};

TEST_F(TitleScreenTest, COnceChoosesTheComputerWhereItMayBeChosen) {
    test::ScopedFramework fw(test::SmallSettings());
    // Without the offer, C must do nothing, not even close the screen, while Enter still ends it.
    // With the offer, C both ends the screen and calls the callback exactly once.
    const struct {
        std::vector<SDLKey> keys;
        bool offered;
        bool done;
        int chosen;
    } cases[] = {
        {{SDLK_c}, true, true, 1},
        {{SDLK_RETURN}, true, true, 0},
        {{SDLK_ESCAPE}, true, true, 0},
        {{SDLK_SPACE}, true, false, 0},
        {{}, true, false, 0},
        {{SDLK_c}, false, false, 0},
        {{SDLK_RETURN}, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.keys.size()) + " keys, offered " + std::to_string(c.offered));
        int chosen = 0;
        // Left empty when the choice is not offered; an empty function is how the title learns
        // that C means nothing.
        std::function<void()> playAlone;
        if (c.offered) {
            playAlone = [&chosen]() { ++chosen; };
        }
        TitleScreen title("splash.txt", "splash", "font", playAlone);
        for (SDLKey key : c.keys) {
            test::SetKey(key, true);
        }
        // A single Input call has to be enough to act on a key that is already down.
        title.Input();
        EXPECT_EQ(title.GetDone(), c.done);
        EXPECT_EQ(chosen, c.chosen);
        test::ReleaseAllKeys();
    }
}

TEST_F(TitleScreenTest, TheLineStandsInTheLowerRightCornerOnlyWhereCMeansSomething) {
    FrameworkSettings settings = test::SmallSettings();
    settings.scrW = 800;
    settings.scrH = 600;
    test::ScopedFramework fw(settings);
    // Draws one title and copies the screen's pixels before Quit. The two calls differ only in the
    // callback, so any difference between their pixels comes from the offer.
    auto drawn = [&](std::function<void()> playAlone) {
        TitleScreen title("splash.txt", "splash", "font", playAlone);
        title.Init();
        title.Draw();
        const std::vector<Uint32> pixels = test::PixelsOf(fw->GetScreen());
        title.Quit();
        return pixels;
    };
    const std::vector<Uint32> plain = drawn(nullptr);
    const std::vector<Uint32> offered = drawn([]() {});
    // The loop below indexes both vectors with one counter, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(plain.size(), offered.size());
    // Changed pixels only in the lower right corner, below the picture's
    // "Press Enter" and right of the version line.
    int changed = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] != offered[i]) {
            ++changed;
            // Pixels run row by row, 800 to a row as set above: index 456400 is x 400, y 570,
            // which lies inside the allowed corner.
            const int x = static_cast<int>(i % 800);
            const int y = static_cast<int>(i / 800);
            ASSERT_GE(x, 300) << "at " << x << ", " << y;
            ASSERT_GE(y, 565) << "at " << x << ", " << y;
        }
    }
    // Guards against a line that is missing or barely drawn, which the position checks alone would
    // let pass.
    EXPECT_GT(changed, 500);
}

}  // namespace
