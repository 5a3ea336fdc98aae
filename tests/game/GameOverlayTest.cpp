// What the game screen adds for a source played from elsewhere: F6 shows
// and hides the source's figures above the score bar, and a round that is
// over says which player this machine plays, where the source names one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game.h"
#include "GameFixture.h"
#include "InputSource.h"
#include "Layout.h"
#include "ScreenPixels.h"

namespace {

// Plays nothing; says what the test sets.
class StubSource : public InputSource {
public:
    void Frame(MatchPlay&) override {}
    int GetOwnPlayer() const override { return own; }
    std::string GetFigures() const override { return figures; }
    int own = -1;
    std::string figures;
};

using GameOverlayTest = GameFixture;

// Pixels of the rows from top to bottom (excluded) that differ between two
// pictures of the 800 x 600 screen.
int DifferingInRows(const std::vector<Uint32>& a, const std::vector<Uint32>& b, int top,
                    int bottom) {
    int differing = 0;
    for (size_t i = static_cast<size_t>(top) * 800; i < static_cast<size_t>(bottom) * 800; ++i) {
        differing += a[i] != b[i] ? 1 : 0;
    }
    return differing;
}

std::vector<Uint32> Drawn(Game& game) {
    game.Draw();
    return test::PixelsOf(framework->GetScreen());
}

TEST_F(GameOverlayTest, F6ShowsAndHidesTheSourcesFiguresAboveTheScoreBar) {
    test::ScopedFramework fw(GameScreen());
    for (const char* figures : {"Round trip 23 ms, 4 frames stalled, 12 rewinds", ""}) {
        SCOPED_TRACE(figures);
        StubSource source;
        source.figures = figures;
        Game game(&source);
        game.Init();
        const std::vector<Uint32> plain = Drawn(game);
        test::SetKey(Game::FIGURES_KEY, true);
        game.Input();
        test::ReleaseAllKeys();
        const std::vector<Uint32> shown = Drawn(game);
        const int changed =
            DifferingInRows(plain, shown, Layout::FIGURES_Y - 4, Layout::SCORE_BAR_Y);
        EXPECT_EQ(DifferingInRows(plain, shown, 0, 600), changed) << "only there";
        if (figures[0] != '\0') {
            EXPECT_GT(changed, 300);
        } else {
            EXPECT_EQ(changed, 0) << "no figures, nothing shown";
        }
        test::SetKey(Game::FIGURES_KEY, true);
        game.Input();
        test::ReleaseAllKeys();
        EXPECT_EQ(Drawn(game), plain) << "hidden again";
        game.Quit();
    }
}

TEST_F(GameOverlayTest, ARoundOverSaysWhichPlayerThisMachinePlaysWhereTheSourceNamesOne) {
    test::ScopedFramework fw(GameScreen());
    std::vector<std::vector<Uint32>> pictures;
    for (int own : {-1, 0, 1}) {
        StubSource source;
        source.own = own;
        Game game(&source);
        game.Init();
        Match::Snapshot over;
        game.GetPlay().GetMatch().Save(&over);
        over.roundOver = true;
        game.GetPlay().GetMatch().Restore(over);
        pictures.push_back(Drawn(game));
        game.Quit();
    }
    const int lineTop = Layout::OWN_PLAYER_TEXT_Y - 4;
    const int lineBottom = Layout::OWN_PLAYER_TEXT_Y + 40;
    for (int own = 0; own < 2; ++own) {
        SCOPED_TRACE(own);
        const int changed = DifferingInRows(pictures[0], pictures[own + 1], lineTop, lineBottom);
        EXPECT_GT(changed, 300);
        EXPECT_EQ(DifferingInRows(pictures[0], pictures[own + 1], 0, 600), changed);
    }
    EXPECT_GT(DifferingInRows(pictures[1], pictures[2], lineTop, lineBottom), 0)
        << "player 1 and player 2 are told apart";
}

}  // namespace
