#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BareState.h"
#include "FlipRecorder.h"
#include "MediaFiles.h"
#include "TestSupport.h"

namespace {

const SDL_Color GREEN = {0, 200, 0, 0};

// A screen that does nothing of its own; tests drive its resource calls.
class BareState : public test::BareState {
public:
    bool HoldsManager() const { return resMngr != nullptr; }
};

class StateResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteBmp("gfx/pic.bmp", 9, 4, GREEN);
        ASSERT_TRUE(test::WriteFont("fonts/font.ttf"));
        test::WriteFile("list.txt", "gfx/pic.bmp\nsfx/boom.wav\nfonts/font.ttf\nSmall\n");
    }

    test::ScratchDir dir;
    test::ScopedFramework fw;
};

const std::vector<std::string> SHUT_DOWN = {"Shutting down resource manager...",
                                            "Resource manager shut down!"};

TEST_F(StateResourcesTest, ReleaseWithoutManagerOrTwiceDoesNothing) {
    BareState state;
    fw.log().Clear();
    state.ReleaseResMngr();
    EXPECT_TRUE(fw.log().Lines().empty());

    state.InitResMngr("list.txt");
    EXPECT_TRUE(state.HoldsManager());
    fw.log().Clear();
    state.ReleaseResMngr();
    state.ReleaseResMngr();
    EXPECT_EQ(fw.log().Lines(), SHUT_DOWN);
    EXPECT_FALSE(state.HoldsManager());
}

TEST_F(StateResourcesTest, AccessorsLookUpInTheStatesManager) {
    BareState state;
    state.InitResMngr("list.txt");
    EXPECT_EQ(state.IMG("pic")->w, 9);
    EXPECT_NE(state.FONT("font"), nullptr);
    // Audio is off: listed or not, sounds and music are null and no error.
    EXPECT_EQ(state.SND("boom"), nullptr);
    EXPECT_EQ(state.SND("never"), nullptr);
    EXPECT_EQ(state.MUS("never"), nullptr);
    test::ExpectFatal([&] { state.IMG("boom"); }, "", "Failed to get image: boom!");
    test::ExpectFatal([&] { state.FONT("never"); }, "", "Failed to get font: never!");
}

TEST_F(StateResourcesTest, DestroyingAStateReleasesItsManager) {
    auto* state = new BareState;
    state->InitResMngr("list.txt");
    fw.log().Clear();
    delete state;
    EXPECT_EQ(fw.log().Lines(), SHUT_DOWN);
}

// A screen ended by a fatal error still gives its media back: the framework
// deletes its states on the way out.
TEST_F(StateResourcesTest, FatalErrorReleasesTheManagerOfTheRunningScreen) {
    auto* state = new BareState;
    fw->AddState(state);
    state->InitResMngr("list.txt");
    test::ExpectExit(
        [&] {
            test::LogToStderr();
            state->IMG("missing");
        },
        1,
        test::FatalPattern("", "Failed to get image: missing!") +
            test::Literal("Shutting down framework...\nShutting down resource manager...\n"
                          "Resource manager shut down!\n"));
}

// Loads its list in Init and notes how many flips had happened by the time
// its first frame was drawn.
class LoadingScreen : public BareState {
public:
    LoadingScreen(test::FakeClock* clock, test::FlipRecorder* flips) : clock(clock), flips(flips) {}
    void Init() override { InitResMngr("list.txt"); }
    void Quit() override { ReleaseResMngr(); }
    void Input() override { SetDone(true); }
    void Draw() override {
        if (flipsBeforeFirstDraw < 0) {
            flipsBeforeFirstDraw = flips->Flips();
        }
        clock->Advance(40);
    }

    int flipsBeforeFirstDraw = -1;

private:
    test::FakeClock* clock;
    test::FlipRecorder* flips;
};

TEST_F(StateResourcesTest, LoadingBarShowsDuringInitBeforeTheFirstFrame) {
    test::FakeClock clock;
    test::FlipRecorder flips(test::LoadingBarWidth);
    auto* screen = new LoadingScreen(&clock, &flips);
    fw->AddState(screen);

    fw->Run();

    // Four letter lines (the size line counts), three entries: 25 % each.
    EXPECT_EQ(screen->flipsBeforeFirstDraw, 3);
    ASSERT_GE(flips.Flips(), 3);
    EXPECT_EQ(std::vector<int>(flips.Values().begin(), flips.Values().begin() + 3),
              (std::vector<int>{150, 300, 450}));
}

}  // namespace
