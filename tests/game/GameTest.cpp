#include "Game.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "TestSupport.h"

namespace {

const int P1 = 0;
const int P2 = 1;

// The game's media: players 48 x 64, player 1 at (10, 10), player 2 at
// (742, 10). A bullet fired in frame f is moved in that frame's update too,
// so it reaches the opponent (6 pixels an update, 112 updates over the gap
// between the two) in frame f + 111.
const int FLIGHT_FRAMES = 111;
// Shots need more than 500 ms since the last one or the start of the round:
// 13 frames of 40 ms.
const int FIRST_SHOT = 13;
const int SHOT_GAP = 13;

// A key held from frame `from` to frame `to`, both included; up otherwise.
struct Hold {
    SDLKey key;
    int from;
    int to;
};

Hold Tap(SDLKey key, int frame) {
    return Hold{key, frame, frame};
}

// Three shots of one player, as early and as close as they may be.
std::vector<Hold> ThreeShots(SDLKey fire, int first = FIRST_SHOT) {
    return {Tap(fire, first), Tap(fire, first + SHOT_GAP), Tap(fire, first + 2 * SHOT_GAP)};
}

std::vector<Hold> Join(std::vector<Hold> a, const std::vector<Hold>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a frame left behind, read after its Update.
struct FrameState {
    bool roundOver;
    int score[2];
    bool dead[2];
    SDL_Rect rect[2];
};

// The real game run by Framework::Run. Each frame sets the keys of the plan
// after the frame's key snapshot, where the event pump would, and records
// the game after its Update; each Draw moves the clock one frame (40 ms) on.
class ScriptedGame : public Game {
public:
    using Hook = std::function<void(ScriptedGame&, int)>;

    ScriptedGame(test::FakeClock& clock, std::vector<Hold> plan, int frames,
                 std::vector<FrameState>& record)
        : clock(clock), plan(std::move(plan)), frames(frames), record(record) {}

    void Input() override {
        ++frame;
        for (const Hold& hold : plan) {
            test::SetKey(hold.key, false);
        }
        for (const Hold& hold : plan) {
            if (frame >= hold.from && frame <= hold.to) {
                test::SetKey(hold.key, true);
            }
        }
        Game::Input();
    }

    void Update() override {
        Game::Update();
        const Match& match = GetMatch();
        FrameState state{match.IsRoundOver(), {}, {}, {}};
        for (int i = 0; i < 2; ++i) {
            const Player& player = match.GetPlayer(i);
            state.score[i] = player.GetScore();
            state.dead[i] = player.IsDead();
            state.rect[i] = *player.GetRect();
        }
        record.push_back(state);
        if (afterUpdate) {
            afterUpdate(*this, frame);
        }
        // A script that forgets to end would otherwise never return.
        if (frame + 1 == frames) {
            SetDone(true);
        }
    }

    void Draw() override {
        Game::Draw();
        if (afterDraw) {
            afterDraw(*this, frame);
        }
        clock.Advance(40);
    }

    Hook afterUpdate;
    Hook afterDraw;

private:
    test::FakeClock& clock;
    std::vector<Hold> plan;
    int frames;
    int frame = -1;
    std::vector<FrameState>& record;
};

// --- Reading the screen ------------------------------------------------------

SDL_Rect Area(int x, int y, int w, int h) {
    return SDL_Rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                    static_cast<Uint16>(h)};
}

std::vector<Uint32> Pixels(const SDL_Rect& area) {
    std::vector<Uint32> pixels;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            pixels.push_back(test::ScreenPixel(x, y));
        }
    }
    return pixels;
}

// The score bar's rows below the texts' top, which the bar covers entirely.
const SDL_Rect SCORE_ROWS = Area(0, 570, 800, 30);

// The score bar as it must look with these scores.
std::vector<Uint32> ScoreBarWith(TTF_Font* font, int score1, int score2) {
    SDL_Rect bar = Area(0, 570, 800, 50);
    framework->FillRect(&bar, Color::black);
    framework->DrawTextA("Score: " + std::to_string(score1), 10, 568, font, Color::white, true);
    framework->DrawTextA("Score: " + std::to_string(score2), 420, 568, font, Color::white, true);
    return Pixels(SCORE_ROWS);
}

// Where the winner line's solid red pixels lie in the area; the background
// and the players hold no pure red. Judged by colour: SDL 2's alpha blit
// (under sdl12-compat) leaves the text's alpha in the screen's unused byte.
std::vector<int> RedPixels(const SDL_Rect& area) {
    const test::Rgb red = test::RgbOf(Color::red);
    std::vector<int> at;
    for (int y = area.y; y < area.y + area.h; ++y) {
        for (int x = area.x; x < area.x + area.w; ++x) {
            if (test::RgbAt(framework->GetScreen(), x, y) == red) {
                at.push_back((y - area.y) * area.w + (x - area.x));
            }
        }
    }
    return at;
}

const SDL_Rect WINNER_AREA = Area(260, 240, 400, 50);

std::vector<int> WinnerLineReference(TTF_Font* font, const std::string& line) {
    SDL_Rect area = WINNER_AREA;
    framework->FillRect(&area, Color::black);
    framework->DrawShadowedText(line, 270, 250, font, Color::red, true);
    return RedPixels(WINNER_AREA);
}

// --- The fixture -------------------------------------------------------------

// Each test plays in a scratch copy of the game's data folder, its working
// directory, so that screenshots land there.
class GameTest : public GameFixture {
protected:
    // Plays the frames of the plan (fewer if the game ends itself) on an
    // 800 x 600 screen and returns what each frame left behind.
    std::vector<FrameState> Play(std::vector<Hold> plan, int frames, bool audio = false,
                                 ScriptedGame::Hook afterUpdate = nullptr,
                                 ScriptedGame::Hook afterDraw = nullptr) {
        test::ScopedFramework fw(GameScreen(audio));
        std::vector<FrameState> record;
        auto* game = new ScriptedGame(clock, std::move(plan), frames, record);
        game->afterUpdate = std::move(afterUpdate);
        game->afterDraw = std::move(afterDraw);
        fw->AddState(game);
        fw->Run();
        if (afterRun) {
            afterRun();
        }
        return record;
    }

    // Runs once Run has returned, while the framework still lives.
    std::function<void()> afterRun;

    test::FakeClock clock;
};

// --- End of a round ----------------------------------------------------------

// Player 2 stands 20 pixels lower, so that the two players' bullets pass each
// other and both can land.
const Hold P2_STEPS_DOWN = {SDLK_s, 0, 4};

TEST_F(GameTest, Player1sThirdHitEndsTheRoundAfterPlayer2sBulletsInTheSameFrame) {
    const int third = FIRST_SHOT + 2 * SHOT_GAP;
    const int landed = third + FLIGHT_FRAMES;
    const struct {
        std::vector<Hold> player2Shots;
        bool player1Dead;
        int player2Score;
    } cases[] = {
        // Player 2's only bullet lands on player 1 in the frame of the third hit.
        {{Tap(SDLK_LCTRL, third)}, false, 100},
        // Player 2's third bullet kills player 1 in that same frame.
        {ThreeShots(SDLK_LCTRL), true, 300},
    };
    for (const auto& c : cases) {
        std::vector<Hold> plan = Join(ThreeShots(SDLK_RCTRL), c.player2Shots);
        plan.push_back(P2_STEPS_DOWN);
        const std::vector<FrameState> frames = Play(plan, landed + 3);
        ASSERT_EQ(frames.size(), static_cast<size_t>(landed + 3));

        const FrameState& before = frames[landed - 1];
        EXPECT_FALSE(before.roundOver);
        EXPECT_FALSE(before.dead[P2]);
        EXPECT_EQ(before.score[P1], 200);
        EXPECT_EQ(before.score[P2], c.player2Score - 100);

        const FrameState& end = frames[landed];
        EXPECT_TRUE(end.roundOver);
        EXPECT_TRUE(end.dead[P2]);
        EXPECT_EQ(end.dead[P1], c.player1Dead);
        EXPECT_EQ(end.score[P1], 300);
        EXPECT_EQ(end.score[P2], c.player2Score);
    }
}

TEST_F(GameTest, Player2sThirdHitLeavesOneMoreFrameOfPlay) {
    const int third = FIRST_SHOT + 2 * SHOT_GAP;
    const int killed = third + FLIGHT_FRAMES;
    // Player 1's one bullet, a frame behind, lands in the extra frame; both
    // players try to step up from that frame on.
    std::vector<Hold> plan = Join(ThreeShots(SDLK_LCTRL), {Tap(SDLK_RCTRL, third + 1)});
    plan.push_back(P2_STEPS_DOWN);
    plan.push_back(Hold{SDLK_UP, killed + 1, killed + 3});
    plan.push_back(Hold{SDLK_w, killed + 1, killed + 3});
    // A spent bullet explodes when its owner's bullets are next updated: the
    // bullet that killed player 1 shows whether player 2's bullets still move.
    Mix_Chunk* explosion = nullptr;
    std::vector<int> explosions;
    auto count = [&](ScriptedGame& game, int frame) {
        if (frame == 0) {
            // Nothing is mixed while the device is paused, so every sound
            // started stays on its channel to be counted.
            SDL_PauseAudio(1);
            Mix_AllocateChannels(64);
            explosion = game.SND("explosion");
        }
        explosions.push_back(test::ChannelsPlaying(explosion));
    };
    const std::vector<FrameState> frames = Play(plan, killed + 4, true, count);
    ASSERT_EQ(frames.size(), static_cast<size_t>(killed + 4));

    const FrameState& hit = frames[killed];
    EXPECT_TRUE(hit.dead[P1]);
    EXPECT_EQ(hit.score[P2], 300);
    EXPECT_FALSE(hit.roundOver);
    EXPECT_EQ(explosions[killed], 2);

    const FrameState& extra = frames[killed + 1];
    EXPECT_TRUE(extra.roundOver);
    EXPECT_EQ(extra.score[P1], 100) << "player 1's bullets still hit";
    EXPECT_FALSE(extra.dead[P2]);
    EXPECT_EQ(extra.rect[P1].y, hit.rect[P1].y - 4) << "the dead player 1 still moves";
    EXPECT_EQ(extra.rect[P2].y, hit.rect[P2].y - 4);
    EXPECT_EQ(explosions[killed + 1], 3) << "player 2's bullets still move";
    for (int f = killed + 2; f <= killed + 3; ++f) {
        EXPECT_EQ(frames[f].rect[P1].y, extra.rect[P1].y) << f;
        EXPECT_EQ(frames[f].rect[P2].y, extra.rect[P2].y) << f;
        EXPECT_EQ(explosions[f], 3) << f;
    }
}

TEST_F(GameTest, TheWinnerLineNamesTheSurvivorAndPlayer2WhenBothAreDead) {
    const int landed = FIRST_SHOT + 2 * SHOT_GAP + FLIGHT_FRAMES;
    const struct {
        std::vector<Hold> plan;
        const char* winner;
        const char* loser;
    } cases[] = {
        {ThreeShots(SDLK_RCTRL), "Player 1 has won this round.", "Player 2 has won this round."},
        {ThreeShots(SDLK_LCTRL), "Player 2 has won this round.", "Player 1 has won this round."},
        {Join(Join(ThreeShots(SDLK_RCTRL), ThreeShots(SDLK_LCTRL)), {P2_STEPS_DOWN}),
         "Player 2 has won this round.", "Player 1 has won this round."},
    };
    for (const auto& c : cases) {
        std::vector<int> shown;
        std::vector<int> before;
        std::vector<int> expected;
        std::vector<int> wrong;
        auto look = [&](ScriptedGame& game, int frame) {
            if (frame == landed - 1) {
                before = RedPixels(WINNER_AREA);
            }
            if (frame == landed + 1) {
                shown = RedPixels(WINNER_AREA);
                expected = WinnerLineReference(game.FONT("font"), c.winner);
                wrong = WinnerLineReference(game.FONT("font"), c.loser);
            }
        };
        const std::vector<FrameState> frames = Play(c.plan, landed + 2, false, nullptr, look);
        EXPECT_TRUE(frames.back().roundOver) << c.winner;
        EXPECT_TRUE(before.empty()) << c.winner;
        EXPECT_FALSE(expected.empty()) << c.winner;
        EXPECT_NE(expected, wrong) << c.winner;
        EXPECT_EQ(shown, expected) << c.winner;
    }
}

TEST_F(GameTest, ScoreTextShowsZeroAtTheStartAndThreeHundredAfterThreeHits) {
    const int landed = FIRST_SHOT + 2 * SHOT_GAP + FLIGHT_FRAMES;
    int checked = 0;
    auto look = [&](ScriptedGame& game, int frame) {
        if (frame != 0 && frame != landed) {
            return;
        }
        const std::vector<Uint32> shown = Pixels(SCORE_ROWS);
        TTF_Font* font = game.FONT("font");
        const int score1 = frame == 0 ? 0 : 300;
        EXPECT_EQ(shown, ScoreBarWith(font, score1, 0)) << frame;
        EXPECT_NE(shown, ScoreBarWith(font, score1 + 100, 0)) << frame;
        EXPECT_NE(shown, ScoreBarWith(font, score1, 300)) << frame;
        ++checked;
    };
    Play(ThreeShots(SDLK_RCTRL), landed + 1, false, nullptr, look);
    EXPECT_EQ(checked, 2);
}

// --- Enter, Escape and the function keys -------------------------------------

TEST_F(GameTest, EnterDuringARoundDoesNothing) {
    // Player 1's bullet is in flight when Enter is pressed; a restart would
    // clear it.
    const int enter = FIRST_SHOT + 20;
    const int landed = FIRST_SHOT + FLIGHT_FRAMES;
    const std::vector<FrameState> frames =
        Play({Tap(SDLK_RCTRL, FIRST_SHOT), Tap(SDLK_RETURN, enter)}, landed + 1);
    ASSERT_EQ(frames.size(), static_cast<size_t>(landed + 1));
    EXPECT_EQ(frames[landed].score[P1], 100);
    for (const FrameState& frame : frames) {
        EXPECT_FALSE(frame.roundOver);
    }
}

TEST_F(GameTest, EnterAfterARoundStartsTheNextWithTheScoresKept) {
    // A round in which both players die.
    const int over = FIRST_SHOT + 2 * SHOT_GAP + FLIGHT_FRAMES;
    const int enter = over + 3;
    std::vector<Hold> plan = Join(ThreeShots(SDLK_RCTRL), ThreeShots(SDLK_LCTRL));
    plan.push_back(P2_STEPS_DOWN);
    plan.push_back(Tap(SDLK_RETURN, enter));
    // Both step sideways once the new round runs.
    plan.push_back(Hold{SDLK_RIGHT, enter + 1, enter + 2});
    plan.push_back(Hold{SDLK_d, enter + 1, enter + 2});
    const std::vector<FrameState> frames = Play(plan, enter + 3);
    ASSERT_EQ(frames.size(), static_cast<size_t>(enter + 3));

    EXPECT_TRUE(frames[enter - 1].roundOver);
    const FrameState& restarted = frames[enter];
    EXPECT_FALSE(restarted.roundOver);
    for (int p : {P1, P2}) {
        EXPECT_FALSE(restarted.dead[p]) << p;
        EXPECT_EQ(restarted.score[p], 300) << p;
        EXPECT_EQ(restarted.rect[p].x, frames[over].rect[p].x) << "positions stay";
        EXPECT_EQ(restarted.rect[p].y, frames[over].rect[p].y) << "positions stay";
        EXPECT_EQ(frames[enter + 2].rect[p].x, restarted.rect[p].x + 8) << p;
    }
}

TEST_F(GameTest, WhenTheRoundIsOverTheFunctionKeysWorkAndNobodyMovesOrFires) {
    const int over = FIRST_SHOT + 2 * SHOT_GAP + FLIGHT_FRAMES;
    const struct {
        SDLKey key;
        const char* effect;
        std::function<bool()> happened;
    } cases[] = {
        {SDLK_F1, "screenshot", [] { return framework->FileExists("screenshot1.bmp"); }},
        {SDLK_F2, "full screen", [] { return framework->IsFullscreen(); }},
        {SDLK_F2, "windowed", [] { return !framework->IsFullscreen(); }},
        {SDLK_F3, "gamma up", [] { return framework->GetGamma().red == 2.0f; }},
        {SDLK_F4, "gamma down", [] { return framework->GetGamma().red == 1.0f; }},
        {SDLK_F5, "audio off", [] { return framework->GetAudioDisabled(); }},
    };
    // Each key is let go for a frame before the next is pressed: the second F2
    // is a press of its own. (A key held through the video restart stays down
    // on sdl12-compat; classic SDL 1.2 lets go of every key there.)
    const int first = over + 2;
    std::vector<Hold> plan = ThreeShots(SDLK_RCTRL);
    for (int i = 0; i < 6; ++i) {
        plan.push_back(Tap(cases[i].key, first + 2 * i));
    }
    // Every player key is held or pressed anew while the round is over.
    const int last = first + 12;
    for (SDLKey key : {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_a, SDLK_d, SDLK_w, SDLK_s}) {
        plan.push_back(Hold{key, over + 1, last});
    }
    for (int f = over + 1; f <= last; f += 2) {
        plan.push_back(Tap(SDLK_RCTRL, f));
        plan.push_back(Tap(SDLK_LCTRL, f));
    }

    Mix_Chunk* shooting = nullptr;
    int shotsAtEnd = -1;
    std::vector<std::string> missing;
    auto check = [&](ScriptedGame& game, int frame) {
        if (frame == 0) {
            // Nothing is mixed while the device is paused, so every shot fired
            // stays on its channel to be counted.
            SDL_PauseAudio(1);
            Mix_AllocateChannels(64);
            shooting = game.SND("shooting");
        }
        if (frame == over) {
            shotsAtEnd = test::ChannelsPlaying(shooting);
        }
        const int step = frame - first;
        if (step >= 0 && step < 12 && step % 2 == 0 && !cases[step / 2].happened()) {
            missing.push_back(cases[step / 2].effect);
        }
    };
    const std::vector<FrameState> frames = Play(plan, last + 1, true, check);
    ASSERT_EQ(frames.size(), static_cast<size_t>(last + 1));

    EXPECT_TRUE(missing.empty()) << missing.front();
    EXPECT_EQ(shotsAtEnd, 3);
    for (int f = over + 1; f <= last; ++f) {
        EXPECT_TRUE(frames[f].roundOver) << f;
        for (int p : {P1, P2}) {
            EXPECT_EQ(frames[f].rect[p].x, frames[over].rect[p].x) << f;
            EXPECT_EQ(frames[f].rect[p].y, frames[over].rect[p].y) << f;
        }
    }
}

TEST_F(GameTest, F5TwiceHaltsTheMusicAndLeavesItSilentWhileShotsSoundAgain) {
    const int off = 2;
    const int on = 4;
    Mix_Chunk* shooting = nullptr;
    std::vector<int> music;
    std::vector<bool> audioOff;
    int shots = -1;
    auto check = [&](ScriptedGame& game, int frame) {
        if (frame == 0) {
            SDL_PauseAudio(1);
            Mix_AllocateChannels(64);
            shooting = game.SND("shooting");
        }
        music.push_back(Mix_PlayingMusic());
        audioOff.push_back(framework->GetAudioDisabled());
        if (frame == FIRST_SHOT) {
            shots = test::ChannelsPlaying(shooting);
        }
    };
    Play({Tap(SDLK_F5, off), Tap(SDLK_F5, on), Tap(SDLK_RCTRL, FIRST_SHOT)}, FIRST_SHOT + 1, true,
         check);
    ASSERT_EQ(music.size(), static_cast<size_t>(FIRST_SHOT + 1));
    EXPECT_EQ(music[off - 1], 1) << "the music plays from the start";
    EXPECT_FALSE(audioOff[off - 1]);
    EXPECT_TRUE(audioOff[off]);
    EXPECT_FALSE(audioOff[on]);
    for (int f = off; f <= FIRST_SHOT; ++f) {
        EXPECT_EQ(music[f], 0) << f;
    }
    EXPECT_EQ(shots, 1);
}

TEST_F(GameTest, EscapeEndsTheGameDuringAndAfterARound) {
    const int over = FIRST_SHOT + 2 * SHOT_GAP + FLIGHT_FRAMES;
    const struct {
        int escape;
        bool roundOver;
    } cases[] = {{5, false}, {over + 2, true}};
    for (const auto& c : cases) {
        // Player 1 steps down in the frame of Escape: the rest of that frame
        // still runs.
        std::vector<Hold> plan = ThreeShots(SDLK_RCTRL);
        plan.push_back(Tap(SDLK_ESCAPE, c.escape));
        plan.push_back(Tap(SDLK_DOWN, c.escape));
        std::vector<int> drawn;
        int musicAfterRun = -1;
        afterRun = [&] { musicAfterRun = Mix_PlayingMusic(); };
        const std::vector<FrameState> frames =
            Play(plan, c.escape + 10, true, nullptr,
                 [&](ScriptedGame&, int frame) { drawn.push_back(frame); });
        ASSERT_EQ(frames.size(), static_cast<size_t>(c.escape + 1)) << c.escape;
        EXPECT_EQ(frames.back().roundOver, c.roundOver);
        const int step = c.roundOver ? 0 : 4;
        EXPECT_EQ(frames[c.escape].rect[P1].y, frames[c.escape - 1].rect[P1].y + step);
        EXPECT_EQ(drawn.back(), c.escape) << "the frame of Escape is drawn";
        EXPECT_EQ(musicAfterRun, 0) << "Quit halted the music";
    }
}

// --- Missing media -------------------------------------------------------------

TEST_F(GameTest, OfSeveralMissingNamesTheFirstLookedUpIsReported) {
    // The list without the bullet and both sounds: the bullet comes first.
    std::string list;
    for (const char* line :
         {"gfx/background.jpg", "gfx/p1hurt0.bmp", "gfx/p1hurt1.bmp", "gfx/p1hurt2.bmp",
          "gfx/p1hurt3.bmp", "gfx/p2hurt0.bmp", "gfx/p2hurt1.bmp", "gfx/p2hurt2.bmp",
          "gfx/p2hurt3.bmp", "music/music.ogg", "fonts/font.ttf", "Big"}) {
        list += std::string(line) + "\n";
    }
    test::WriteFile("gameFilenames.txt", list);
    test::ExpectExit([&] { Play({}, 1, true); }, 1,
                     test::Literal("[Error box] Failed to get image: bullet!\n"));
}

}  // namespace
