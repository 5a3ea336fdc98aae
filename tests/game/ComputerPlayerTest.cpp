// The computer opponent on the match's rules alone, without a window:
// thousands of steps a second. Its strength is measured in seeded rounds
// (the levels against each other, a player who stands still, single shots
// across the field), and its limits are those of a player: it presses only
// its five keys, as a hand on a keyboard would, and reacts to what it saw
// its reaction time ago.
#include "ComputerPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "HeadlessMatch.h"
#include "TestSupport.h"

namespace {

using Level = ComputerPlayer::Level;

const Level LEVELS[] = {ComputerPlayer::EASY, ComputerPlayer::NORMAL, ComputerPlayer::HARD};
// Three minutes of play at 25 steps a second.
const int THREE_MINUTES = 3 * 60 * 25;
const Uint16 FIRE_BIT = 1u << StepInput::FIRE;
const Uint16 DOWN_BIT = 1u << StepInput::DOWN;
const Uint16 UP_BIT = 1u << StepInput::UP;

test::Decider Keys(ComputerPlayer& computer) {
    return [&computer](const Match& match) { return computer.Decide(match); };
}

class ComputerPlayerTest : public ::testing::Test {
protected:
    ComputerPlayerTest() : fw(test::GameScreenSettings()) {}

    // Rounds won by level a against level b, each a fresh match with its own
    // seeds; a plays player 1 in half of them and player 2 in the others.
    // The longest round's steps go to *longest.
    static int Wins(Level a, Level b, int rounds, int* longest) {
        int won = 0;
        for (int round = 0; round < rounds; ++round) {
            const int side = round % 2;
            test::HeadlessMatch match;
            ComputerPlayer first(side, a, 1000 + round);
            ComputerPlayer second(1 - side, b, 5000 + round);
            const test::RoundResult result =
                side == 0 ? test::PlayRound(match, Keys(first), Keys(second), THREE_MINUTES + 1)
                          : test::PlayRound(match, Keys(second), Keys(first), THREE_MINUTES + 1);
            *longest = result.steps > *longest ? result.steps : *longest;
            won += result.winner == side ? 1 : 0;
        }
        return won;
    }

    test::ScopedFramework fw;
};

TEST_F(ComputerPlayerTest, HardBeatsEasyInThreeRoundsOfFourAndNormalSitsBetween) {
    const int rounds = 200;
    int longest = 0;
    const int hardOverEasy = Wins(ComputerPlayer::HARD, ComputerPlayer::EASY, rounds, &longest);
    const int normalOverEasy = Wins(ComputerPlayer::NORMAL, ComputerPlayer::EASY, rounds, &longest);
    const int hardOverNormal = Wins(ComputerPlayer::HARD, ComputerPlayer::NORMAL, rounds, &longest);
    EXPECT_GE(hardOverEasy * 4, rounds * 3) << hardOverEasy << " of " << rounds;
    EXPECT_GT(normalOverEasy * 2, rounds) << normalOverEasy << " of " << rounds;
    EXPECT_GT(hardOverNormal * 2, rounds) << hardOverNormal << " of " << rounds;
    // Equals take longest: neither gets the better of the other often.
    for (Level level : LEVELS) {
        Wins(level, level, rounds, &longest);
    }
    EXPECT_LE(longest, THREE_MINUTES) << "a round between two computers lasted over three minutes";
}

TEST_F(ComputerPlayerTest, APlayerWhoStandsStillAndNeverFiresLosesEveryRound) {
    const int rounds = 25;
    for (Level level : LEVELS) {
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(std::string(ComputerPlayer::GetSkill(level).name) + " as player " +
                         std::to_string(side + 1));
            test::HeadlessMatch match;
            ComputerPlayer computer(side, level, 7 + side);
            for (int round = 0; round < rounds; ++round) {
                const test::RoundResult result =
                    side == 0 ? test::PlayRound(match, Keys(computer), test::StandingTarget,
                                                THREE_MINUTES)
                              : test::PlayRound(match, test::StandingTarget, Keys(computer),
                                                THREE_MINUTES);
                EXPECT_EQ(result.winner, side) << "round " << round << " after " << result.steps;
            }
            EXPECT_EQ(match.GetMatch().GetPlayer(1 - side).GetScore(), 0);
            EXPECT_EQ(match.GetMatch().GetPlayer(side).GetScore(), rounds * 3 * 100);
        }
    }
}

// A good player at the left (player 1) with a quick human's reaction: he
// sees the field reactionSteps late, as the computer does, allows for how far
// a bullet he saw has flown since, steps out of the way of those coming at
// his rows, otherwise lines up with the other gunner and fires whenever they
// are in line.
class GoodPlayer {
public:
    explicit GoodPlayer(int reactionSteps) : reactionSteps(reactionSteps) {}

    Uint16 operator()(const Match& match) {
        View now{*match.GetPlayer(1).GetRect(), {}};
        for (const Bullet& bullet : match.GetPlayer(1).GetBullets()) {
            now.bullets.push_back(*bullet.GetRect());
        }
        seen.push_back(now);
        if (static_cast<int>(seen.size()) > reactionSteps + 1) {
            seen.erase(seen.begin());
        }
        const View& view = seen.front();
        const SDL_Rect me = *match.GetPlayer(0).GetRect();
        const int middle = me.y + me.h / 2;
        int threat = -1;
        for (const SDL_Rect& bullet : view.bullets) {
            const int distance = bullet.x - BULLET_STEP * reactionSteps - (me.x + me.w);
            if (distance > -15 && distance < 160 && bullet.y + bullet.h > me.y - 4 &&
                bullet.y < me.y + me.h + 4) {
                threat = bullet.y + bullet.h / 2;
            }
        }
        Uint16 keys = 0;
        if (threat >= 0) {
            keys = threat >= middle ? UP_BIT : DOWN_BIT;
            if (me.y < 8) {
                keys = DOWN_BIT;
            } else if (me.y + me.h > 560) {
                keys = UP_BIT;
            }
        } else {
            const int foeMiddle = view.foe.y + view.foe.h / 2;
            keys = foeMiddle > middle + 3 ? DOWN_BIT : foeMiddle < middle - 3 ? UP_BIT : 0;
        }
        // His bullets fly out of his middle row.
        const int shotRow = middle + 7;
        const bool inLine = view.foe.y < shotRow && view.foe.y + view.foe.h > shotRow;
        const bool fire = inLine && !fired;
        fired = fire;
        return fire ? static_cast<Uint16>(keys | FIRE_BIT) : keys;
    }

private:
    // What he saw of the other side in one step.
    struct View {
        SDL_Rect foe;
        std::vector<SDL_Rect> bullets;
    };
    static const int BULLET_STEP = 6;
    int reactionSteps;
    std::vector<View> seen;
    bool fired = false;
};

// Hard beats a careless player (a random presser) in most rounds, yet a good
// player with a quick human's reaction (200 ms, as hard's own) wins a fair
// share against it: it can be beaten.
TEST_F(ComputerPlayerTest, HardBeatsACarelessPlayerAndAGoodOneCanBeatIt) {
    const int rounds = 100;
    int good = 0;
    int careless = 0;
    for (int round = 0; round < rounds; ++round) {
        {
            test::HeadlessMatch match;
            ComputerPlayer hard(1, ComputerPlayer::HARD, 7000 + round);
            GoodPlayer player(ComputerPlayer::GetSkill(ComputerPlayer::HARD).reactionSteps);
            const test::RoundResult result = test::PlayRound(
                match, [&player](const Match& m) { return player(m); }, Keys(hard), THREE_MINUTES);
            good += result.winner == 0 ? 1 : 0;
        }
        {
            test::HeadlessMatch match;
            ComputerPlayer hard(1, ComputerPlayer::HARD, 7000 + round);
            test::RandomPresser presser(static_cast<Uint32>(round) + 1);
            const test::RoundResult result = test::PlayRound(
                match, [&presser](const Match& m) { return presser(m); }, Keys(hard),
                THREE_MINUTES);
            careless += result.winner == 0 ? 1 : 0;
        }
    }
    EXPECT_GE(good * 10, rounds * 3) << "the good player won " << good << " of " << rounds;
    EXPECT_LE(careless * 4, rounds) << "the careless player won " << careless << " of " << rounds;
}

// Hits taken by a computer (player 2, which does not fire here) from single
// bullets fired at it from the far left edge. The shooter stands in a row of
// its seed's choosing, steps towards the computer's row until a bullet would
// meet it in the middle, fires once and waits until the bullet is gone.
int HitsFromAcrossTheField(Level level, int shots) {
    int hits = 0;
    for (int shot = 0; shot < shots; ++shot) {
        test::HeadlessMatch match;
        ComputerPlayer computer(1, level, 300 + shot);
        const int startRow = (shot * 97) % 500;
        bool fired = false;
        for (int step = 0; step < 400; ++step) {
            const Match& now = match.GetMatch();
            const SDL_Rect& shooter = *now.GetPlayer(0).GetRect();
            const SDL_Rect& target = *now.GetPlayer(1).GetRect();
            Uint16 keys = 0;
            const int wanted = step < 60 ? startRow : target.y;
            if (!fired && shooter.y < wanted - 8) {
                keys = DOWN_BIT;
            } else if (!fired && shooter.y > wanted + 8) {
                keys = UP_BIT;
            } else if (!fired && step >= 60) {
                keys = FIRE_BIT;
                fired = true;
            }
            const Uint16 sides[2] = {keys, static_cast<Uint16>(computer.Decide(now) & ~FIRE_BIT)};
            match.Step(StepInput::FromSides(sides));
            if (fired && match.GetMatch().GetPlayer(0).GetBullets().empty()) {
                break;
            }
        }
        EXPECT_TRUE(fired);
        EXPECT_TRUE(match.GetMatch().GetPlayer(0).GetBullets().empty());
        hits += match.GetMatch().GetPlayer(1).GetHits();
    }
    return hits;
}

TEST_F(ComputerPlayerTest, ABulletFromAcrossTheFieldIsDodgedFarMoreOftenAtHard) {
    const int shots = 100;
    const int easyHits = HitsFromAcrossTheField(ComputerPlayer::EASY, shots);
    const int normalHits = HitsFromAcrossTheField(ComputerPlayer::NORMAL, shots);
    const int hardHits = HitsFromAcrossTheField(ComputerPlayer::HARD, shots);
    // Easy lets a good part of them through, hard less than half as many.
    EXPECT_GE(easyHits * 4, shots) << easyHits;
    EXPECT_LE(hardHits * 2, easyHits) << hardHits << " against " << easyHits;
    EXPECT_LT(hardHits, normalHits);
    EXPECT_LT(normalHits, easyHits);
}

TEST_F(ComputerPlayerTest, PressesOnlyItsFiveKeysAsOneHandCouldAndNoShotGoesToWaste) {
    for (Level level : LEVELS) {
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(std::string(ComputerPlayer::GetSkill(level).name) + " as player " +
                         std::to_string(side + 1));
            test::HeadlessMatch match;
            ComputerPlayer computer(side, level, 11);
            test::RandomPresser careless(12);
            int presses = 0;
            int rounds = 0;
            for (int step = 0; step < 3000; ++step) {
                const Match& now = match.GetMatch();
                const bool over = now.IsRoundOver();
                Match::Snapshot before;
                now.Save(&before);
                const Uint16 keys = computer.Decide(now);
                ASSERT_EQ(keys & ~0x1F, 0) << "step " << step;
                ASSERT_FALSE((keys & 0x03) == 0x03) << "left and right at once, step " << step;
                ASSERT_FALSE((keys & 0x0C) == 0x0C) << "up and down at once, step " << step;
                const Uint16 sides[2] = {side == 0 ? keys : careless(now),
                                         side == 1 ? keys : careless(now)};
                StepInput input = StepInput::FromSides(sides);
                input.SetEnterDown(over);
                match.Step(input);
                Match::Snapshot after;
                match.GetMatch().Save(&after);
                if (!over && (keys & FIRE_BIT) != 0) {
                    ++presses;
                    EXPECT_NE(after.players[side].lastShotTime, before.players[side].lastShotTime)
                        << "a refused shot at step " << step;
                }
                rounds += !over && match.GetMatch().IsRoundOver() ? 1 : 0;
            }
            EXPECT_GT(presses, 25);
            EXPECT_GT(rounds, 2);
        }
    }
}

// The first step at which the computer's keys differ between a match where
// player 1 stands still and one where he starts walking down at step 100.
int FirstReaction(Level level) {
    const int walkFrom = 100;
    test::HeadlessMatch still;
    test::HeadlessMatch walking;
    ComputerPlayer seesStill(1, level, 21);
    ComputerPlayer seesWalking(1, level, 21);
    for (int step = 0; step < walkFrom + 100; ++step) {
        const Uint16 a[2] = {0, seesStill.Decide(still.GetMatch())};
        const Uint16 b[2] = {static_cast<Uint16>(step >= walkFrom ? DOWN_BIT : 0),
                             seesWalking.Decide(walking.GetMatch())};
        if (a[1] != b[1]) {
            return step;
        }
        still.Step(StepInput::FromSides(a));
        walking.Step(StepInput::FromSides(b));
    }
    return -1;
}

TEST_F(ComputerPlayerTest, ActsOnWhatItSawItsReactionTimeAgo) {
    // Player 1's first step down shows from the step after it; the computer
    // may answer it no sooner than its reaction time later, and hard no
    // sooner than a quick human (200 ms, 5 steps).
    const int shown = 101;
    for (Level level : LEVELS) {
        SCOPED_TRACE(ComputerPlayer::GetSkill(level).name);
        const int reaction = FirstReaction(level);
        ASSERT_GE(reaction, 0) << "it never reacted";
        EXPECT_GE(reaction - shown, ComputerPlayer::GetSkill(level).reactionSteps);
        EXPECT_GE(reaction - shown, 5);
        EXPECT_LE(reaction - shown, ComputerPlayer::GetSkill(level).reactionSteps + 30);
    }
}

TEST(ComputerPlayerLevelTest, LevelsAreNamedAsOnTheCommandLine) {
    const struct {
        const char* name;
        bool known;
        Level level;
        const char* player;
    } cases[] = {
        {"easy", true, ComputerPlayer::EASY, "computer-easy"},
        {"normal", true, ComputerPlayer::NORMAL, "computer-normal"},
        {"hard", true, ComputerPlayer::HARD, "computer-hard"},
        {"Hard", false, ComputerPlayer::EASY, ""},
        {"", false, ComputerPlayer::EASY, ""},
        {"hardest", false, ComputerPlayer::EASY, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Level level = ComputerPlayer::EASY;
        EXPECT_EQ(ComputerPlayer::ParseLevel(c.name, &level), c.known);
        if (c.known) {
            EXPECT_EQ(level, c.level);
            EXPECT_EQ(ComputerPlayer::GetPlayerName(level), c.player);
            EXPECT_STREQ(ComputerPlayer::GetSkill(level).name, c.name);
        }
    }
}

}  // namespace
