#include "StepSync.h"

#include <gtest/gtest.h>

#include <vector>

#include "ToyNetGame.h"

namespace {

// What a step's state should be: the toy game played from the start with
// both sides' true inputs.
Uint64 TrueState(const std::vector<Uint16>& host, const std::vector<Uint16>& other, Uint32 steps) {
    ToyNetGame game;
    for (Uint32 step = 0; step < steps; ++step) {
        const Uint16 inputs[2] = {host[step], other[step]};
        game.PlayStep(step, inputs, false);
    }
    return game.state;
}

TEST(StepSyncTest, LockstepPlaysOnlyStepsWithBothInputsAndDelaysTheLocalOnes) {
    StepSync sync(0, 2, 0);
    ToyNetGame game;
    // The first two steps have no local input of the player's: nothing held.
    EXPECT_EQ(sync.GetLocalCount(), 2u);
    EXPECT_TRUE(sync.WantsLocalInput());
    sync.AddLocalInput(5);
    EXPECT_FALSE(sync.WantsLocalInput()) << "three steps ahead of the next to play is enough";
    EXPECT_FALSE(sync.CanPlay()) << "the other side's input of step 0 is missing";
    const Uint16 remote[] = {1, 2};
    sync.AddRemoteInputs(0, remote, 2);
    sync.PlayNext(&game);
    sync.PlayNext(&game);
    EXPECT_FALSE(sync.CanPlay());
    EXPECT_EQ(game.played, 2);
    EXPECT_EQ(game.loads, 0);
    EXPECT_EQ(sync.GetFinalSteps(), 2u);
    Uint16 inputs[2];
    sync.GetInputs(1, inputs);
    EXPECT_EQ(inputs[0], 0);
    EXPECT_EQ(inputs[1], 2);
    EXPECT_EQ(game.state, TrueState({0, 0}, {1, 2}, 2));
}

TEST(StepSyncTest, RollbackGuessesRewindsOnAWrongGuessAndEndsInTheTrueState) {
    // The joining side's view: it plays its own steps at once, guessing the
    // host's input, which arrives late and changes at step 2.
    const std::vector<Uint16> host = {7, 7, 9, 9, 9, 3};
    const std::vector<Uint16> own = {1, 2, 3, 4, 5, 6};
    StepSync sync(1, 0, 4);
    ToyNetGame game;
    sync.AddRemoteInputs(0, &host[0], 1);
    for (Uint32 step = 0; step < 5; ++step) {
        sync.AddLocalInput(own[step]);
        ASSERT_TRUE(sync.CanPlay());
        sync.PlayNext(&game);
    }
    sync.AddLocalInput(own[5]);
    EXPECT_FALSE(sync.CanPlay()) << "at most four steps played on guesses";
    EXPECT_EQ(sync.GetFinalSteps(), 1u);

    // Steps 1 and 2 arrive: the guess (7) was right for 1, wrong for 2.
    sync.AddRemoteInputs(1, &host[1], 2);
    EXPECT_EQ(sync.GetFinalSteps(), 2u) << "step 2 was played with a wrong guess";
    sync.Settle(&game);
    EXPECT_EQ(game.loads, 1);
    EXPECT_EQ(sync.GetStepsReplayed(), 3u) << "steps 2, 3 and 4 again";
    EXPECT_EQ(sync.GetFinalSteps(), 3u);
    EXPECT_EQ(game.saved.at(3), TrueState(host, own, 3));

    sync.AddRemoteInputs(3, &host[3], 3);
    ASSERT_TRUE(sync.CanPlay());
    sync.PlayNext(&game);
    EXPECT_EQ(sync.GetRewinds(), 1u) << "9 was guessed for steps 3 and 4 after the rewind: right";
    EXPECT_EQ(sync.GetFinalSteps(), 6u);
    EXPECT_EQ(game.state, TrueState(host, own, 6));
    // Each step was heard once, replays included.
    for (Uint32 step = 0; step < 6; ++step) {
        EXPECT_EQ(game.sounds[step], 1) << "step " << step;
    }
}

TEST(StepSyncTest, KnownInputsNeverChangeAndAGapWaitsForALaterCopy) {
    StepSync sync(0, 0, 8);
    const Uint16 first[] = {1, 2};
    const Uint16 changed[] = {9, 9, 3};
    const Uint16 afterGap[] = {5};
    sync.AddRemoteInputs(0, first, 2);
    sync.AddRemoteInputs(0, changed, 3);
    sync.AddRemoteInputs(4, afterGap, 1);
    EXPECT_EQ(sync.GetRemoteCount(), 3u);
    for (Uint16 input : {Uint16(1), Uint16(1), Uint16(1)}) {
        sync.AddLocalInput(input);
    }
    Uint16 inputs[2];
    sync.GetInputs(0, inputs);
    EXPECT_EQ(inputs[1], 1);
    sync.GetInputs(2, inputs);
    EXPECT_EQ(inputs[1], 3);
}

}  // namespace
