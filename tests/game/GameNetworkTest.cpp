// The game's part in a network match (RewindableMatch): its states kept,
// restored and played again give the very states of a match played
// straight, a step played again makes no sound, and a side's keys travel as
// one player's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game.h"
#include "GameFixture.h"
#include "RandomPlayer.h"
#include "NetSession.h"
#include "RewindableMatch.h"
#include "TestSupport.h"

namespace {

// Both sides as test::RandomPlayer plays.
std::vector<std::vector<Uint16>> RandomSides(Uint32 seed, int steps) {
    std::vector<std::vector<Uint16>> sides(2, std::vector<Uint16>(steps));
    for (int side = 0; side < 2; ++side) {
        test::RandomPlayer player(seed * 2 + static_cast<Uint32>(side) + 1);
        for (int step = 0; step < steps; ++step) {
            sides[side][step] = player.Next(static_cast<Uint32>(step));
        }
    }
    return sides;
}

using GameNetworkTest = GameFixture;

TEST_F(GameNetworkTest, RewindsAndStepsPlayedAgainEndInTheStatesOfAStraightMatch) {
    const int steps = 3000;
    const std::vector<std::vector<Uint16>> sides = RandomSides(3, steps);
    test::ScopedFramework fw(GameScreen(false));
    Game straightGame;
    Game rewoundGame;
    straightGame.Init();
    rewoundGame.Init();
    // As many states as a session with the game's settings asks to keep.
    const int kept = NetSession(NetSession::Config()).GetStatesToKeep();
    RewindableMatch straight(&straightGame.GetPlay(), kept);
    RewindableMatch rewound(&rewoundGame.GetPlay(), kept);
    std::vector<Uint64> hashes;
    for (int step = 0; step < steps; ++step) {
        const Uint16 inputs[2] = {sides[0][step], sides[1][step]};
        straight.PlayStep(step, inputs, false);
        hashes.push_back(straightGame.GetStateHash());
    }
    // The rewound game guesses that player 2 keeps his keys of four steps
    // ago, and every fourth step goes back as far as it keeps states and
    // plays the steps since with the true inputs.
    const int back = kept - 1;
    int rounds = 0;
    for (int step = 0; step < steps; ++step) {
        rewound.SaveStep(step);
        const Uint16 guess[2] = {sides[0][step], sides[1][step < 4 ? 0 : step - 4]};
        rewound.PlayStep(step, guess, false);
        if (step % 4 != 3 || step < back) {
            continue;
        }
        rewound.LoadStep(step - back + 1);
        for (int again = step - back + 1; again <= step; ++again) {
            if (again != step - back + 1) {
                rewound.SaveStep(again);
            }
            const Uint16 inputs[2] = {sides[0][again], sides[1][again]};
            rewound.PlayStep(again, inputs, true);
        }
        ASSERT_EQ(rewoundGame.GetStateHash(), hashes[step]) << "after step " << step;
        rounds += rewoundGame.GetMatch().IsRoundOver() ? 1 : 0;
    }
    EXPECT_GT(straightGame.GetMatch().GetPlayer(0).GetScore() +
                  straightGame.GetMatch().GetPlayer(1).GetScore(),
              0)
        << "the match must see hits for the test to mean something";
    EXPECT_GT(rounds, 0) << "and rounds won";
    EXPECT_EQ(rewound.GetSavedHash(steps - 1), hashes[steps - 2]);
    rewoundGame.Quit();
    straightGame.Quit();
}

TEST_F(GameNetworkTest, AStepPlayedAgainIsSilentAndTheFirstPlayIsHeard) {
    test::ScopedFramework fw(GameScreen(true));
    Game screen;
    screen.Init();
    RewindableMatch game(&screen.GetPlay(), 2);
    const Uint16 idle[2] = {0, 0};
    const Uint16 fire[2] = {0x10, 0};
    // The shot interval counts from the round's start: wait it out.
    Uint32 step = 0;
    for (; step < 20; ++step) {
        game.PlayStep(step, idle, false);
    }
    game.SaveStep(step);
    Mix_HaltChannel(-1);
    game.PlayStep(step, fire, true);
    EXPECT_EQ(Mix_Playing(-1), 0) << "replayed";
    game.LoadStep(step);
    game.PlayStep(step, fire, false);
    EXPECT_EQ(Mix_Playing(-1), 1) << "played first-hand";
    Mix_HaltChannel(-1);
    screen.Quit();
}

TEST(StepInputSidesTest, EitherKeySetIsOneSidesPlayerAndEnterFromEitherSideCounts) {
    StepInput keyboard;
    keyboard.SetDown(0, StepInput::LEFT, true);
    keyboard.SetDown(1, StepInput::FIRE, true);
    keyboard.SetDown(1, StepInput::LEFT, true);
    EXPECT_EQ(keyboard.GetOwnKeys(), 0x11);
    keyboard.SetEnterDown(true);
    EXPECT_EQ(keyboard.GetOwnKeys(), 0x31);

    const Uint16 sides[2] = {0x01, 0x30};
    const StepInput step = StepInput::FromSides(sides);
    EXPECT_TRUE(step.IsDown(0, StepInput::LEFT));
    EXPECT_TRUE(step.IsDown(1, StepInput::FIRE));
    EXPECT_FALSE(step.IsDown(1, StepInput::LEFT));
    EXPECT_TRUE(step.IsEnterDown());
    const Uint16 noEnter[2] = {0x1F, 0x1F};
    EXPECT_EQ(StepInput::FromSides(noEnter).GetBits(), 0x3FF);
}

}  // namespace
