/*
 * Writes step inputs to replay files, reads them back and compares both the text on disk and the
 * steps played. The recorder turns each run of equal steps into one line of count and hex bits
 * below a header line, and the replay unfolds those lines into single steps again. The tests with
 * a recorder go through the fixture's scratch folder. The two table tests at the end hand text
 * straight to Parse, so they can try input that the recorder would not write itself.
 */
#include "Replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaFiles.h"
#include "ReplayRecorder.h"
#include "SystemCalls.h"

namespace {

const std::string HEADER = "quellor-replay 1 game 1.2\n";

// Plays the replay to its end and uses it up: NextStep moves a position inside the replay, so a
// second call on the same object would give an empty list.
std::vector<Uint16> AllSteps(Replay& replay) {
    std::vector<Uint16> steps;
    StepInput input;
    while (replay.NextStep(&input)) {
        steps.push_back(input.GetBits());
    }
    return steps;
}

class ReplayTest : public ::testing::Test {
protected:
    // Records the steps, each given as its input's bits.
    std::string Record(const std::vector<Uint16>& steps) {
        // The name is the same on each call, so a second recording in one test replaces the first.
        // Read the earlier file before calling Record again.
        const std::string file = dir.File("match.qrp");
        ReplayRecorder recorder;
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a string.
        EXPECT_TRUE(recorder.Open(file, "1.2", &error)) << error;
        for (Uint16 bits : steps) {
            EXPECT_TRUE(recorder.Write(StepInput::FromBits(bits), &error)) << error;
        }
        // Counts steps, not lines: eight steps folded into five lines still count as 8.
        EXPECT_EQ(recorder.GetStepCount(), steps.size());
        return file;
    }

    test::ScratchDir dir;
};

TEST_F(ReplayTest, RecordsRunsOfEqualStepsAndPlaysThemBackInOrder) {
    // Runs of 3, 1, 2, 1 and 1 steps. The 0x000 after the two 0x400 must get a line of its own, as
    // joining it to the first run would lose the order. 0x7FF has all eleven known key bits set.
    const std::vector<Uint16> steps = {0x000, 0x000, 0x000, 0x011, 0x400, 0x400, 0x000, 0x7FF};
    const std::string file = Record(steps);
    EXPECT_EQ(test::ReadFile(file), HEADER +
                                        "00003 000\n"
                                        "00001 011\n"
                                        "00002 400\n"
                                        "00001 000\n"
                                        "00001 7ff\n");
    Replay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(file, &error)) << error;
    EXPECT_EQ(replay.GetFileName(), file);
    EXPECT_EQ(replay.GetGameVersion(), "1.2");
    EXPECT_EQ(replay.GetStepCount(), steps.size());
    EXPECT_EQ(AllSteps(replay), steps);
    // AllSteps has already met the end once; asking again must still give false and not start
    // over.
    StepInput input;
    EXPECT_FALSE(replay.NextStep(&input));
}

TEST_F(ReplayTest, ALongRunTakesOneLineUpToItsLimit) {
    // Ten minutes of play without a key is one line; a run past 99999 steps
    // goes on on the next.
    const std::string tenMinutes = Record(std::vector<Uint16>(15000, 0x000));
    // This check has to come before the next Record, which writes to the same path.
    EXPECT_EQ(test::ReadFile(tenMinutes), HEADER + "15000 000\n");
    // 100001 steps are 99999, the most that five digits hold, plus 2 on a second line with the
    // same input.
    const std::string longer = Record(std::vector<Uint16>(100001, 0x020));
    EXPECT_EQ(test::ReadFile(longer), HEADER + "99999 020\n00002 020\n");
    Replay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(longer, &error)) << error;
    EXPECT_EQ(replay.GetStepCount(), 100001u);
}

TEST_F(ReplayTest, TheFileHoldsEveryStepAsSoonAsItIsWritten) {
    // What a crash or a kill leaves behind: the steps written so far.
    const std::string file = dir.File("live.qrp");
    ReplayRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(file, "1.2", &error)) << error;
    // The last 0x000 and the two at the start of the next round form one run of three, so the
    // count on the file's last line also has to grow across rounds.
    const Uint16 pattern[] = {0x000, 0x000, 0x001, 0x001, 0x001, 0x201, 0x000};
    std::vector<Uint16> written;
    for (int round = 0; round < 3; ++round) {
        for (Uint16 bits : pattern) {
            Replay sofar;
            // Loads with a fresh Replay while the recorder still has the file open. The first load
            // finds the header alone and must succeed with no steps.
            ASSERT_TRUE(sofar.Load(file, &error)) << error;
            EXPECT_EQ(AllSteps(sofar), written);
            ASSERT_TRUE(recorder.Write(StepInput::FromBits(bits), &error)) << error;
            written.push_back(bits);
        }
    }
}

TEST_F(ReplayTest, TheHeaderNamesPlayer2WhenTheRecorderIsToldBeforeTheFirstStep) {
    const std::string file = dir.File("alone.qrp");
    ReplayRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Open(file, "1.2", &error)) << error;
    // A refused name leaves the recorder usable: the calls below go on with the same file.
    EXPECT_FALSE(recorder.SetSecondPlayer("Computer Hard", &error));
    EXPECT_EQ(error, "Can't name player 2 \"Computer Hard\" in replay " + file + "!");
    ASSERT_TRUE(recorder.SetSecondPlayer("computer-normal", &error)) << error;
    // A later name replaces the earlier one, as long as no step has been written.
    ASSERT_TRUE(recorder.SetSecondPlayer("computer-hard", &error)) << error;
    ASSERT_TRUE(recorder.Write(StepInput::FromBits(0x2A1), &error)) << error;
    ASSERT_TRUE(recorder.Write(StepInput::FromBits(0x2A1), &error)) << error;
    // Refused although the name is well formed. The file below still names computer-hard, and its
    // run of two 2a1 steps is intact.
    EXPECT_FALSE(recorder.SetSecondPlayer("computer-easy", &error));
    EXPECT_EQ(error, "Can't name player 2 in replay " + file + " after its first step!");
    ASSERT_TRUE(recorder.Write(StepInput::FromBits(0x000), &error)) << error;
    EXPECT_EQ(test::ReadFile(file),
              "quellor-replay 1 game 1.2 player2 computer-hard\n00002 2a1\n00001 000\n");
    Replay replay;
    ASSERT_TRUE(replay.Load(file, &error)) << error;
    EXPECT_EQ(replay.GetSecondPlayer(), "computer-hard");
    EXPECT_EQ(AllSteps(replay), (std::vector<Uint16>{0x2A1, 0x2A1, 0x000}));
}

TEST_F(ReplayTest, AFileThatCannotBeMadeOrReadIsNamed) {
    ReplayRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.Open(dir.File("no/such/folder.qrp"), "1.2", &error));
    EXPECT_EQ(error, "Can't write replay " + dir.File("no/such/folder.qrp") +
                         ": No such file or directory!");
    // A recorder whose Open failed has no file, and must report that on each write.
    EXPECT_FALSE(recorder.Write(StepInput(), &error));

    // Windows has no full device; the other cases hold there too.
    const std::string device = test::FullDevice();
    if (!device.empty()) {
        ReplayRecorder full;
        // The error has to show up in Open itself, so the header must be sent to the device there
        // and not wait in a buffer for the first step.
        EXPECT_FALSE(full.Open(device, "1.2", &error));
        EXPECT_EQ(error, "Can't write replay " + device + ": No space left on device!");
    }

    Replay replay;
    EXPECT_FALSE(replay.Load(dir.File("missing.qrp"), &error));
    EXPECT_EQ(error,
              "Can't read replay " + dir.File("missing.qrp") + ": No such file or directory!");
    // Some systems open a folder and fail only when reading it, others refuse to open it, so the
    // expected reason comes from a helper.
    EXPECT_FALSE(replay.Load(dir.Path(), &error));
    EXPECT_EQ(error, "Can't read replay " + dir.Path() + ": " + test::FolderReadError() + "!");
}

TEST_F(ReplayTest, ReadsWhatAnotherMachineMayHaveMadeOfTheFile) {
    // Reading is looser than writing: the recorder pads counts to five digits and writes small hex
    // letters, but neither is required here. A well-formed name for player 2 is kept even if
    // unknown.
    const struct {
        const char* name;
        std::string text;
        std::vector<Uint16> steps;
        const char* gameVersion;
        // Empty: two people played.
        const char* secondPlayer = "";
    } cases[] = {
        {"header only: a match killed before its first step", HEADER, {}, "1.2"},
        {"carriage returns before the line feeds",
         "quellor-replay 1 game 1.2\r\n2 011\r\n",
         {0x011, 0x011},
         "1.2"},
        {"counts without padding, hex in capitals",
         HEADER + "1 7FF\n3 00a\n",
         {0x7FF, 0x00A, 0x00A, 0x00A},
         "1.2"},
        {"recorded by another version of the game",
         "quellor-replay 1 game 2.0-beta+1\n1 000\n",
         {0x000},
         "2.0-beta+1"},
        {"against the computer",
         "quellor-replay 1 game 1.3 player2 computer-hard\n2 2a0\n",
         {0x2A0, 0x2A0},
         "1.3",
         "computer-hard"},
        {"player 2 by a name this version does not know",
         "quellor-replay 1 game 1.4 player2 robot-9\r\n",
         {},
         "1.4",
         "robot-9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Replay replay;
        std::string error;
        // The file name serves only for error messages here; no such file is made.
        ASSERT_TRUE(replay.Parse(c.text, "match.qrp", &error)) << error;
        EXPECT_EQ(replay.GetGameVersion(), c.gameVersion);
        EXPECT_EQ(replay.GetSecondPlayer(), c.secondPlayer);
        EXPECT_EQ(replay.GetStepCount(), c.steps.size());
        EXPECT_EQ(AllSteps(replay), c.steps);
    }
}

TEST_F(ReplayTest, ADamagedTruncatedOrForeignFileIsRefusedWithItsLine) {
    const std::string damaged =
        "damaged step line, expected a step count and an input such as \"00025 011\"";
    const struct {
        const char* name;
        std::string text;
        int line;
        std::string problem;
    } cases[] = {
        {"empty", "", 1, "not a Quellor replay"},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1, "not a Quellor replay"},
        {"a resource list", "gfx/background.jpg\ngfx/p1hurt0.bmp\n", 1, "not a Quellor replay"},
        {"the name alone", "quellor-replay\n", 1, "not a Quellor replay"},
        {"a newer format", "quellor-replay 2 game 1.3\n00001 000\n", 1,
         "replay format version 2, but this game plays only version 1"},
        {"a newer format with another header", "quellor-replay 12\n", 1,
         "replay format version 12, but this game plays only version 1"},
        {"no format version", "quellor-replay one game 1.2\n", 1,
         "damaged header, bad format version"},
        {"a format version with a leading zero", "quellor-replay 01 game 1.2\n", 1,
         "damaged header, bad format version"},
        {"no game version", "quellor-replay 1\n", 1, "damaged header, no game version"},
        {"an empty game version", "quellor-replay 1 game \n", 1,
         "damaged header, bad game version"},
        {"a game version with spaces", "quellor-replay 1 game 1 2\n", 1,
         "damaged header, bad game version"},
        {"another field after the version", "quellor-replay 1 game 1.3 player3 x\n", 1,
         "damaged header, bad game version"},
        {"no name of player 2", "quellor-replay 1 game 1.3 player2 \n", 1,
         "damaged header, bad name of player 2"},
        {"a name of player 2 in capitals", "quellor-replay 1 game 1.3 player2 Computer\n", 1,
         "damaged header, bad name of player 2"},
        {"two names of player 2", "quellor-replay 1 game 1.3 player2 a b\n", 1,
         "damaged header, bad name of player 2"},
        {"a name of player 2 too long",
         "quellor-replay 1 game 1.3 player2 " + std::string(33, 'a') + "\n", 1,
         "damaged header, bad name of player 2"},
        {"a header cut short", "quellor-replay 1 game 1", 1,
         "the file ends in the middle of this line"},
        {"a step line cut short", HEADER + "00025 011\n000", 3,
         "the file ends in the middle of this line"},
        {"a whole step line without its line feed", HEADER + "00025 011", 2,
         "the file ends in the middle of this line"},
        {"an empty line", HEADER + "00025 011\n\n00001 000\n", 3, damaged},
        {"a count alone", HEADER + "00025\n", 2, damaged},
        {"two spaces", HEADER + "00025  011\n", 2, damaged},
        {"a short input", HEADER + "00025 01\n", 2, damaged},
        {"a long input", HEADER + "00025 0111\n", 2, damaged},
        {"not hex", HEADER + "00025 0g1\n", 2, damaged},
        {"a sign", HEADER + "-0025 011\n", 2, damaged},
        {"a count too long", HEADER + "100000 011\n", 2, damaged},
        {"a NUL byte",
         HEADER + std::string("00025 0\0"
                              "1\n",
                              10),
         2, damaged},
        {"a run of nothing", HEADER + "00000 011\n", 2, "a run of 0 steps"},
        {"unknown keys", HEADER + "00003 000\n00025 800\n", 3,
         "input 800 holds keys the game does not have"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Replay replay;
        std::string error;
        // Each text has to fail as a whole, even when the lines before the bad one are good.
        EXPECT_FALSE(replay.Parse(c.text, "match.qrp", &error));
        // The whole message is compared, so a text refused for another reason or at another line
        // fails the test. Format version 12 without a game version must be reported as a newer
        // format, not as a damaged header.
        EXPECT_EQ(error,
                  "Replay match.qrp, line " + std::to_string(c.line) + ": " + c.problem + "!");
    }
}

}  // namespace
