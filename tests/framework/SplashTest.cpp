#include "Splash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BareState.h"
#include "MediaFiles.h"
#include "PadEvents.h"
#include "ScreenPixels.h"
#include "TestSupport.h"

namespace {

const SDL_Color BLUE = {20, 40, 160, 0};

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::WriteFont("fonts/font.ttf"));
        test::WriteBmp("gfx/splash.bmp", 640, 480, BLUE);
        test::WriteFile("splash.txt", "gfx/splash.bmp\nfonts/font.ttf\nMedium\n");
    }

    test::ScratchDir dir;
};

// The drawn screen is compared with the picture and a version line drawn
// directly, in the same font and size, at the expected place.
TEST_F(SplashTest, DrawsThePictureAndTheVersionLineInTheLowerLeftCorner) {
    const struct {
        int w;
        int h;
        const char* version;
        const char* line;
        int y;
    } cases[] = {
        {640, 480, "1.2", "Version: 1.2", 450},
        {640, 480, "", "Version: ", 450},
        {800, 600, "2.0b", "Version: 2.0b", 570},
    };
    for (const auto& c : cases) {
        FrameworkSettings settings = test::SmallSettings();
        settings.scrW = c.w;
        settings.scrH = c.h;
        settings.version = c.version;
        test::ScopedFramework fw(settings);
        test::WriteBmp("gfx/splash.bmp", c.w, c.h, BLUE);
        TTF_Font* font = TTF_OpenFont(test::FONT_FILE, 14);
        ASSERT_NE(font, nullptr);
        auto reference = [&](const std::string& text, int y) {
            fw->FillRect(nullptr, BLUE);
            fw->DrawShadowedText(text, 20, y, font, Color::white, true);
            return test::PixelsOf(fw->GetScreen());
        };
        {
            Splash splash("splash.txt", "splash", "font");
            splash.Init();
            fw->FillRect(nullptr, Color::black);
            splash.Draw();
            const std::vector<Uint32> drawn = test::PixelsOf(fw->GetScreen());
            EXPECT_TRUE(drawn == reference(c.line, c.y)) << c.line;
            // The comparison notices a line one pixel off or one character longer.
            EXPECT_FALSE(drawn == reference(c.line, c.y + 1)) << c.line;
            EXPECT_FALSE(drawn == reference(std::string(c.line) + "1", c.y)) << c.line;
            splash.Quit();
        }
        fw->FreeFont(font);
    }
}

TEST_F(SplashTest, EscapeOrEnterPressedOnceEndsIt) {
    test::ScopedFramework fw;
    const struct {
        std::vector<SDLKey> keys;
        bool done;
    } cases[] = {
        {{SDLK_ESCAPE}, true}, {{SDLK_RETURN}, true},    {{SDLK_RETURN, SDLK_ESCAPE}, true},
        {{SDLK_SPACE}, false}, {{SDLK_KP_ENTER}, false}, {{}, false},
    };
    for (const auto& c : cases) {
        Splash splash("splash.txt", "splash", "font");
        for (SDLKey key : c.keys) {
            test::SetKey(key, true);
        }
        splash.Input();
        splash.Update();
        EXPECT_EQ(splash.GetDone(), c.done) << c.keys.size();
        test::ReleaseAllKeys();
    }
}

// Changes Enter where the event pump would, after the frame's key snapshot and
// before the splash reads its input: Enter, held when the splash starts, is
// released in its second frame and pressed again in its fourth.
class EnterReleasedAndPressed : public Splash {
public:
    explicit EnterReleasedAndPressed(test::FakeClock* clock)
        : Splash("splash.txt", "splash", "font"), clock(clock) {}
    void Input() override {
        ++frames;
        if (frames == 2) {
            test::SetKey(SDLK_RETURN, false);
        }
        if (frames == 4) {
            test::SetKey(SDLK_RETURN, true);
        }
        Splash::Input();
    }
    void Draw() override {
        Splash::Draw();
        clock->Advance(40);
    }

    int frames = 0;

private:
    test::FakeClock* clock;
};

// The screen after the splash: Enter is still held when it starts, released
// in its third frame and pressed again in its fifth.
class NextScreen : public test::BareState {
public:
    explicit NextScreen(test::FakeClock* clock) : clock(clock) {}
    void Input() override {
        ++frames;
        if (frames == 3) {
            test::SetKey(SDLK_RETURN, false);
        }
        if (frames == 5) {
            test::SetKey(SDLK_RETURN, true);
            SetDone(true);
        }
        pressedOnce.push_back(framework->KeyIsPressed(SDLK_RETURN, true));
    }
    void Draw() override { clock->Advance(40); }

    int frames = 0;
    std::vector<bool> pressedOnce;

private:
    test::FakeClock* clock;
};

// Puts a pad's button press on SDL's queue after the third frame's draw.
class PadButtonPressed : public Splash {
public:
    PadButtonPressed(test::FakeClock* clock, int button)
        : Splash("splash.txt", "splash", "font"), clock(clock), button(button) {}
    void Input() override {
        ++frames;
        Splash::Input();
    }
    void Draw() override {
        Splash::Draw();
        clock->Advance(40);
        if (frames == 3) {
            SDL_Event event = test::PadButton(1, button, true);
            SDL_PushEvent(&event);
        }
        if (frames == 10) {
            SetDone(true);
        }
    }
    int frames = 0;

private:
    test::FakeClock* clock;
    int button;
};

TEST_F(SplashTest, AnyPadButtonEndsItInTheFrameThatReadsThePress) {
    for (int button : {0, 7, 31}) {
        test::FakeClock clock;
        test::ScopedFramework fw;
        auto* splash = new PadButtonPressed(&clock, button);
        fw->AddState(splash);
        fw->Run();
        EXPECT_EQ(splash->frames, 4) << button;
    }
}

TEST_F(SplashTest, OnlyANewPressOfEnterCountsInTheSplashAndInTheNextScreen) {
    test::ScopedFramework fw;
    test::FakeClock clock;
    auto* splash = new EnterReleasedAndPressed(&clock);
    auto* next = new NextScreen(&clock);
    fw->AddState(splash);
    fw->AddState(next);
    test::SetKey(SDLK_RETURN, true);

    fw->Run();
    test::ReleaseAllKeys();

    // A held key does not end the splash; only the new press in frame 4 does.
    EXPECT_EQ(splash->frames, 4);
    EXPECT_EQ(next->pressedOnce, (std::vector<bool>{false, false, false, false, true}));
    // The splash gave its media back when it ended, not at shut-down.
    const std::vector<std::string> lines = fw.log().Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Resource manager shut down!"), 1);
}

TEST_F(SplashTest, MissingPictureOrFontEndsTheProgramAtTheFirstDraw) {
    test::ScopedFramework fw;
    const struct {
        const char* list;
        const char* message;
    } cases[] = {
        {"fonts/font.ttf\nMedium\n", "Failed to get image: splash!"},
        {"gfx/splash.bmp\n", "Failed to get font: font!"},
    };
    for (const auto& c : cases) {
        test::WriteFile("splash.txt", c.list);
        Splash splash("splash.txt", "splash", "font");
        splash.Init();
        test::ExpectFatal([&] { splash.Draw(); }, "", c.message);
        splash.Quit();
    }
}

}  // namespace
