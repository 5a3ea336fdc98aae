// A match against the computer as the game screen plays it: player 1 from
// the keyboard (either key set), player 2 the computer, one step a frame.
// The computer's move in a step never depends on the human's keys in that
// step or later, and the same keys give the same match; Enter is the
// human's alone.
#include "ComputerInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeadlessMatch.h"
#include "MediaFiles.h"
#include "Recording.h"
#include "Replay.h"
#include "ReplayInput.h"
#include "ReplayRecorder.h"
#include "TestSupport.h"

namespace {

// Each of player 1's keys in the two key sets: left, right, up, down, fire.
const SDLKey KEY_SETS[2][5] = {{SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_RCTRL},
                               {SDLK_a, SDLK_d, SDLK_w, SDLK_s, SDLK_LCTRL}};

// Hears the steps as they are played.
class Steps : public StepObserver {
public:
    void StepFinal(const StepInput& input) override { inputs.push_back(input); }
    std::vector<StepInput> inputs;
};

// Shows a human's five keys (bits 0 to 4) on one key set, and Enter.
void ShowKeys(int keySet, Uint16 keys, bool enter) {
    test::ReleaseAllKeys();
    for (int key = 0; key < 5; ++key) {
        test::SetKey(KEY_SETS[keySet][key], (keys >> key & 1) != 0);
    }
    test::SetKey(SDLK_RETURN, enter);
}

// A human's keys for a stretch of steps: random walks and taps, and on
// which key set, from the seed.
std::vector<Uint16> HumanKeys(Uint32 seed, int steps) {
    test::RandomPresser presser(seed);
    test::HeadlessMatch unused;
    std::vector<Uint16> keys;
    for (int step = 0; step < steps; ++step) {
        keys.push_back(presser(unused.GetMatch()));
    }
    return keys;
}

class ComputerInputTest : public ::testing::Test {
protected:
    ComputerInputTest() : fw(test::GameScreenSettings()) { test::ReleaseAllKeys(); }
    ~ComputerInputTest() override { test::ReleaseAllKeys(); }

    // Plays the human's keys (key set 1 on even steps, 2 on odd ones; Enter
    // every 4 s) against a hard computer; returns the steps' inputs and the state
    // hashes after each.
    std::vector<StepInput> Play(const std::vector<Uint16>& human, std::vector<Uint64>* hashes) {
        test::HeadlessMatch match;
        Steps steps;
        match.GetPlay().AddObserver(&steps);
        ComputerInput source(ComputerPlayer::HARD);
        source.Start(match.GetPlay());
        for (size_t step = 0; step < human.size(); ++step) {
            ShowKeys(static_cast<int>(step % 2), human[step], step % 100 == 99);
            source.Frame(match.GetPlay());
            framework->GetStepClock().Advance();
            hashes->push_back(match.GetMatch().GetStateHash());
        }
        return steps.inputs;
    }

    test::ScopedFramework fw;
};

TEST_F(ComputerInputTest, TheComputersMoveNeverDependsOnTheHumansKeysOfThatStepOrLater) {
    const int steps = 1500;
    const std::vector<Uint16> human = HumanKeys(41, steps);
    std::vector<Uint64> hashes;
    const std::vector<StepInput> played = Play(human, &hashes);
    ASSERT_EQ(played.size(), static_cast<size_t>(steps));
    for (int from : {0, 13, 250, 777, 1400}) {
        SCOPED_TRACE("the human's keys change from step " + std::to_string(from));
        std::vector<Uint16> other = human;
        for (int step = from; step < steps; ++step) {
            other[step] = static_cast<Uint16>(human[step] ^ 0x1F);
        }
        std::vector<Uint64> otherHashes;
        const std::vector<StepInput> otherPlayed = Play(other, &otherHashes);
        ASSERT_EQ(otherPlayed.size(), played.size());
        // Up to the step where the human's keys part, the same match.
        for (int step = 0; step < from; ++step) {
            ASSERT_EQ(otherPlayed[step], played[step]) << "step " << step;
            ASSERT_EQ(otherHashes[step], hashes[step]) << "step " << step;
        }
        // In that step the human's keys differ and the computer's do not.
        EXPECT_NE(otherPlayed[from].GetOwnKeys() & 0x1F, played[from].GetOwnKeys() & 0x1F);
        EXPECT_EQ(otherPlayed[from].GetBits() >> 5, played[from].GetBits() >> 5);
        // It does see the field: later, its moves part too.
        int parted = 0;
        for (int step = from + 1; step < steps; ++step) {
            parted += otherPlayed[step].GetBits() >> 5 != played[step].GetBits() >> 5 ? 1 : 0;
        }
        EXPECT_GT(parted, 0);
    }
}

TEST_F(ComputerInputTest, TheHumanPlaysPlayer1WithEitherKeySetAndHisEnterStartsTheNextRound) {
    test::HeadlessMatch match;
    Steps steps;
    match.GetPlay().AddObserver(&steps);
    ComputerInput source(ComputerPlayer::NORMAL);
    source.Start(match.GetPlay());
    EXPECT_NE(fw.log().Text().find("Player 2: computer-normal!\n"), std::string::npos);
    auto frame = [&](int keySet, Uint16 keys, bool enter) {
        ShowKeys(keySet, keys, enter);
        source.Frame(match.GetPlay());
        framework->GetStepClock().Advance();
    };
    const Match& now = match.GetMatch();

    // Down on either key set, 10 steps each.
    for (int keySet = 0; keySet < 2; ++keySet) {
        const int y = now.GetPlayer(0).GetRect()->y;
        for (int step = 0; step < 10; ++step) {
            frame(keySet, 1u << StepInput::DOWN, false);
        }
        EXPECT_EQ(now.GetPlayer(0).GetRect()->y, y + 40) << "key set " << keySet + 1;
    }

    // The human stands still until the computer has won the round; the
    // round stays over until he presses Enter, however long he waits.
    int step = 0;
    while (!now.IsRoundOver() && step++ < 4500) {
        frame(0, 0, false);
    }
    ASSERT_TRUE(now.IsRoundOver());
    EXPECT_EQ(now.GetWinner(), 1);
    for (int wait = 0; wait < 200; ++wait) {
        frame(0, 0, false);
    }
    EXPECT_TRUE(now.IsRoundOver());
    frame(1, 0, true);
    EXPECT_FALSE(now.IsRoundOver());
    EXPECT_EQ(now.GetPlayer(1).GetScore(), 300);
    EXPECT_EQ(now.GetPlayer(0).GetHits(), 0);

    // Enter was down in that one step only: the computer never presses it.
    int entered = 0;
    for (const StepInput& input : steps.inputs) {
        entered += input.IsEnterDown() ? 1 : 0;
    }
    EXPECT_EQ(entered, 1);
}

TEST_F(ComputerInputTest, AMatchAgainstTheComputerReplaysStepForStepWithoutIt) {
    test::ScratchDir dir;
    const std::string file = dir.File("alone.qrp");
    const int steps = 2000;
    const std::vector<Uint16> human = HumanKeys(43, steps);
    std::vector<Uint64> live;
    {
        test::HeadlessMatch match;
        ReplayRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(file, framework->GetVersion(), &error)) << error;
        ComputerInput source(ComputerPlayer::EASY);
        ASSERT_TRUE(recorder.SetSecondPlayer(source.GetSecondPlayer(), &error)) << error;
        Recording recording(&recorder);
        match.GetPlay().AddObserver(&recording);
        source.Start(match.GetPlay());
        for (int step = 0; step < steps; ++step) {
            ShowKeys(0, human[step], step % 100 == 99);
            source.Frame(match.GetPlay());
            framework->GetStepClock().Advance();
            live.push_back(match.GetMatch().GetStateHash());
        }
        EXPECT_GT(match.GetMatch().GetPlayer(1).GetScore(), 0);
    }

    // Replayed while other keys are down: the file alone plays it.
    ShowKeys(1, 0x1F, true);
    Replay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(file, &error)) << error;
    EXPECT_EQ(replay.GetSecondPlayer(), "computer-easy");
    test::HeadlessMatch match;
    ReplayInput source(&replay);
    fw.log().Clear();
    source.Start(match.GetPlay());
    EXPECT_EQ(fw.log().Text(), "Replaying " + file + ": 2000 steps!\n" +
                                   "Player 2 in this replay: computer-easy!\n");
    for (int step = 0; step < steps; ++step) {
        source.Frame(match.GetPlay());
        framework->GetStepClock().Advance();
        ASSERT_EQ(match.GetMatch().GetStateHash(), live[step]) << "step " << step;
    }
}

}  // namespace
