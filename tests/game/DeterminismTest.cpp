// A match is its start and its step inputs. Played from the keyboard while
// being recorded, then played back from the recording, a long random match
// goes through the same states step by step and ends on the same screen, bit
// for bit, however long each frame really took. A replay plays its steps and
// then holds its last one until Escape.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Game.h"
#include "GameFixture.h"
#include "LocalInput.h"
#include "RandomPlayer.h"
#include "Recording.h"
#include "Replay.h"
#include "ReplayInput.h"
#include "ReplayRecorder.h"
#include "TestSupport.h"

namespace {

// Each player's keys as the game reads them: left, right, up, down, fire.
const SDLKey PLAYER_KEYS[2][5] = {{SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_RCTRL},
                                  {SDLK_a, SDLK_d, SDLK_w, SDLK_s, SDLK_LCTRL}};

// A state hash as the game logs it: sixteen hex digits.
std::string HashText(Uint64 hash) {
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Both players as test::RandomPlayer plays, each with a seed of its own.
std::vector<StepInput> RandomMatch(Uint32 seed, int steps) {
    test::RandomPlayer players[2] = {test::RandomPlayer(seed * 2 + 1),
                                     test::RandomPlayer(seed * 2 + 2)};
    std::vector<StepInput> match(steps);
    for (int step = 0; step < steps; ++step) {
        const Uint16 sides[2] = {players[0].Next(step), players[1].Next(step)};
        match[step] = StepInput::FromSides(sides);
    }
    return match;
}

void ShowOnKeyboard(const StepInput& input) {
    for (int player = 0; player < 2; ++player) {
        for (int key = 0; key < 5; ++key) {
            test::SetKey(PLAYER_KEYS[player][key],
                         input.IsDown(player, static_cast<StepInput::Key>(key)));
        }
    }
    test::SetKey(SDLK_RETURN, input.IsEnterDown());
}

// What a run of the game left behind.
struct Played {
    std::vector<Uint64> hashes;  // after each frame's Update
    std::vector<Uint32> finalScreen;
    int roundsWon = 0;
    int scores[2] = {0, 0};
    SDL_Rect lastRects[2] = {};  // the players after the last Update
};

// The game run by Framework::Run. Before each frame's Input the keyboard
// shows that frame's keys, where the event pump would put them; after each
// Update the state's hash is noted; each Draw takes drawMs plus a random
// part of spreadMs on the real clock. The last frame's screen is kept.
class DrivenGame : public Game {
public:
    DrivenGame(InputSource* source, test::FakeClock& clock, Uint32 seed, Uint32 drawMs,
               Uint32 spreadMs, std::vector<StepInput> keyboard, Played& played)
        : Game(source),
          clock(clock),
          random(seed),
          drawMs(drawMs),
          spreadMs(spreadMs),
          keyboard(std::move(keyboard)),
          played(played) {}

    void Input() override {
        ShowOnKeyboard(keyboard[frame]);
        if (beforeInput) {
            beforeInput(frame);
        }
        Game::Input();
    }

    void Update() override {
        const bool wasOver = GetMatch().IsRoundOver();
        Game::Update();
        played.hashes.push_back(GetStateHash());
        played.roundsWon += !wasOver && GetMatch().IsRoundOver() ? 1 : 0;
        for (int i = 0; i < 2; ++i) {
            played.lastRects[i] = *GetMatch().GetPlayer(i).GetRect();
        }
        if (++frame == static_cast<int>(keyboard.size())) {
            SetDone(true);
        }
    }

    void Draw() override {
        Game::Draw();
        if (GetDone() && played.finalScreen.empty()) {
            played.finalScreen = test::PixelsOf(framework->GetScreen());
            for (int i = 0; i < 2; ++i) {
                played.scores[i] = GetMatch().GetPlayer(i).GetScore();
            }
        }
        clock.Advance(drawMs + static_cast<Uint32>(random.Below(static_cast<int>(spreadMs) + 1)));
    }

    // Presses local keys (Escape, the function keys) with the frame's number.
    std::function<void(int)> beforeInput;

private:
    test::FakeClock& clock;
    test::Xorshift random;
    Uint32 drawMs;
    Uint32 spreadMs;
    std::vector<StepInput> keyboard;
    int frame = 0;
    Played& played;
};

// The log holds each text of present and none of absent.
void ExpectLog(const std::string& log, const std::vector<std::string>& present,
               const std::vector<std::string>& absent) {
    for (const std::string& text : present) {
        EXPECT_NE(log.find(text), std::string::npos) << "missing: " << text << "\nin:\n" << log;
    }
    for (const std::string& text : absent) {
        EXPECT_EQ(log.find(text), std::string::npos) << "present: " << text << "\nin:\n" << log;
    }
}

class DeterminismTest : public GameFixture {
protected:
    test::FakeClock clock;
};

TEST_F(DeterminismTest, ARandomMatchPlaysTheSameFromItsRecording) {
    const int steps = 3 * 60 * 25;
    const std::vector<StepInput> match = RandomMatch(1, steps);
    const std::string file = dir.File("match.qrp");
    std::string error;

    // Live from the keyboard and recorded; frames of 40 to 100 ms, one draw
    // each.
    Played live;
    {
        test::ScopedFramework fw(GameScreen());
        ReplayRecorder recorder;
        ASSERT_TRUE(recorder.Open(file, fw->GetVersion(), &error)) << error;
        Recording recording(&recorder);
        LocalInput players;
        DrivenGame* game = new DrivenGame(&players, clock, 1, 40, 60, match, live);
        game->AddObserver(&recording);
        fw->AddState(game);
        fw->Run();
        ExpectLog(fw.log().Text(),
                  {"Recorded " + std::to_string(steps) + " steps to " + file + "!"}, {"Warning: "});
    }

    // From the file, while other keys are pressed (a replay ignores them);
    // frames of 40 to 45 ms, of one or two draws.
    Played replayed;
    {
        test::ScopedFramework fw(GameScreen());
        Replay replay;
        ASSERT_TRUE(replay.Load(file, &error)) << error;
        ASSERT_EQ(replay.GetStepCount(), static_cast<Uint64>(steps));
        ReplayInput source(&replay);
        DrivenGame* game =
            new DrivenGame(&source, clock, 2, 20, 25, RandomMatch(2, steps), replayed);
        fw->AddState(game);
        fw->Run();
    }

    ASSERT_EQ(live.hashes.size(), static_cast<size_t>(steps));
    ASSERT_EQ(replayed.hashes.size(), static_cast<size_t>(steps));
    int parted = 0;
    while (parted < steps && live.hashes[parted] == replayed.hashes[parted]) {
        ++parted;
    }
    EXPECT_EQ(parted, steps) << "the replay parted from the match at step " << parted;
    ASSERT_EQ(live.finalScreen.size(), replayed.finalScreen.size());
    EXPECT_TRUE(live.finalScreen == replayed.finalScreen) << "the final screens differ";

    // It was a match: several rounds, both players scoring.
    EXPECT_GE(live.roundsWon, 5);
    EXPECT_EQ(replayed.roundsWon, live.roundsWon);
    EXPECT_GT(live.scores[0], 0);
    EXPECT_GT(live.scores[1], 0);
}

TEST_F(DeterminismTest, AReplayHoldsItsLastStepUntilEscapeAndIgnoresThePlayersKeys) {
    // Player 1 walks down for 16 steps and fires in the 16th, then stands
    // still while his bullet flies; 30 steps in all, recorded by another
    // version of the game.
    const std::string file = dir.File("short.qrp");
    test::WriteFile(file, "quellor-replay 1 game 0.9\n00015 008\n00001 018\n00014 000\n");
    const int last = 29;
    const int screenshot = 35;
    const int escape = 40;
    // Player 2 holds left, up and fire on the keyboard all along.
    const std::vector<StepInput> keyboard(escape + 10, StepInput::FromBits(0x2A0));

    test::ScopedFramework fw(GameScreen());
    Replay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(file, &error)) << error;
    Played played;
    ReplayInput source(&replay);
    DrivenGame* game = new DrivenGame(&source, clock, 3, 40, 0, keyboard, played);
    game->beforeInput = [&](int frame) {
        test::SetKey(SDLK_F1, frame == screenshot);
        test::SetKey(SDLK_ESCAPE, frame == escape);
    };
    fw->AddState(game);
    fw->Run();

    ASSERT_EQ(played.hashes.size(), static_cast<size_t>(escape + 1));
    for (int f = 1; f <= last; ++f) {
        EXPECT_NE(played.hashes[f], played.hashes[f - 1]) << "step " << f << " changed nothing";
    }
    for (int f = last + 1; f <= escape; ++f) {
        EXPECT_EQ(played.hashes[f], played.hashes[last]) << "frame " << f << " after the replay";
    }
    EXPECT_EQ(played.lastRects[0].y, 10 + 16 * 4);
    EXPECT_EQ(played.lastRects[1].x, 800 - 48 - 10);
    EXPECT_EQ(played.lastRects[1].y, 10);
    EXPECT_TRUE(test::Exists("screenshot1.bmp"));
    ExpectLog(fw.log().Text(),
              {"Replaying " + file + ": 30 steps!\n",
               "Warning: " + file +
                   " was recorded by version 0.9 of the game, this is version 1.0: "
                   "the match may play out differently!\n",
               "Replay finished after 30 steps, state hash " + HashText(played.hashes[last]) +
                   "!\nScreenshot made!\n"
                   "Screenshot after 30 steps!\n"},
              {"Recorded"});
}

// A busy random match of 4500 steps recorded by an earlier build of version
// 1.2, with the state hash that build reached at its end: the rules must
// still play it to the very same state.
TEST_F(DeterminismTest, AnEarlierBuildsRecordingEndsInTheStateThatBuildReached) {
    const std::string file = std::string(QUELLOR_TEST_DATA_DIR) + "/recorded-1.2.qrp";
    const Uint64 finalHash = 0x022f6274b8ac5e51ull;
    test::ScopedFramework fw(GameScreen());
    Replay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(file, &error)) << error;
    ASSERT_EQ(replay.GetStepCount(), 4500u);
    ReplayInput source(&replay);
    Game game(&source);
    game.Init();
    for (Uint32 step = 0; step < 4500; ++step) {
        fw->GetStepClock().SetStep(step);
        game.Update();
    }
    EXPECT_EQ(game.GetPlay().GetStepsPlayed(), 4500u);
    EXPECT_EQ(game.GetStateHash(), finalHash);
    // The frame after the last step says so, with the hash another build
    // compares with.
    game.Update();
    EXPECT_THAT(fw.log().Text(),
                test::LogHas({"Replay finished after 4500 steps, state hash 022f6274b8ac5e51!\n"}));
    EXPECT_GT(game.GetMatch().GetPlayer(0).GetScore() + game.GetMatch().GetPlayer(1).GetScore(), 0);
    game.Quit();
}

}  // namespace
