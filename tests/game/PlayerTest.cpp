#include "Player.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AudioOutput.h"
#include "ScreenPixels.h"
#include "TestSupport.h"

namespace {

// The pictures after 0, 1 and 2 hits and when dead, 50 x 60 each; bullets red.
const SDL_Color HURT_COLOURS[4] = {Color::blue, Color::green, Color::yellow, Color::white};
const SDL_Color BULLET_COLOUR = Color::red;
const int PLAYER_W = 50;
const int PLAYER_H = 60;

FrameworkSettings GameScreen() {
    FrameworkSettings settings = test::SmallSettings(false);
    settings.scrW = 800;
    settings.scrH = 600;
    return settings;
}

// What a player is given in a step: the held movement keys and a new fire press.
PlayerInput Keys(bool left, bool right, bool up, bool down, bool fire = false) {
    return PlayerInput{left, right, up, down, fire};
}
const PlayerInput NO_KEYS = Keys(false, false, false, false);
const PlayerInput FIRE = Keys(false, false, false, false, true);

// Shots need more than 500 ms of step time since the last one: 13 steps.
const Uint32 SHOT_STEPS = 13;

// A player with its own two sounds, so each player's shots and explosions can
// be counted apart.
struct Gunner {
    std::unique_ptr<Player> player;
    Mix_Chunk* shot;
    Mix_Chunk* boom;

    int Shots() const { return test::ChannelsPlaying(shot); }
    int Booms() const { return test::ChannelsPlaying(boom); }
};

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest() {
        test::ReleaseAllKeys();
        // Nothing is mixed while the device is paused, so every sound started
        // stays on its channel to be counted.
        SDL_PauseAudio(1);
        Mix_AllocateChannels(64);
        for (int i = 0; i < 4; ++i) {
            hurt[i] = test::MakeSurface(PLAYER_W, PLAYER_H, HURT_COLOURS[i]);
        }
        bulletStrip = test::MakeSurface(60, 15, BULLET_COLOUR);
    }

    ~PlayerTest() override {
        test::ReleaseAllKeys();
        Release(a);
        Release(b);
        for (SDL_Surface* s : hurt) {
            SDL_FreeSurface(s);
        }
        SDL_FreeSurface(bulletStrip);
    }

    static void Release(Gunner& g) {
        g.player.reset();
        Mix_FreeChunk(g.shot);
        Mix_FreeChunk(g.boom);
        g.shot = g.boom = nullptr;
    }

    // Builds the gunner anew, dropping what it held before.
    Gunner& Make(Gunner& g, Player::Direction direction, int x, int y) {
        Release(g);
        g.shot = test::MakeSilentChunk();
        g.boom = test::MakeSilentChunk();
        g.player.reset(new Player(hurt, bulletStrip, g.shot, g.boom, direction));
        g.player->SetPos(x, y);
        return g;
    }

    // Fires one shot as soon as the rules allow: 13 steps after the last one.
    static void FireNow(Gunner& g) {
        test::AdvanceSteps(SHOT_STEPS);
        g.player->Shoot();
    }

    // Where the player's bullets are drawn, with the player itself drawn first.
    static test::ScreenArea BulletsOf(Gunner& g) {
        test::ClearScreen();
        g.player->Draw();
        return test::FindOnScreen(BULLET_COLOUR);
    }

    // Whether one of the player's live bullets covers (x, y): asking cancels it.
    static bool LiveBulletAt(Gunner& g, int x, int y, SDL_Surface* strip) {
        Bullet probe(strip, x, y);
        return g.player->BulletCollWithBullet(&probe);
    }

    test::ScopedFramework fw{GameScreen()};
    SDL_Surface* hurt[4];
    SDL_Surface* bulletStrip;
    Gunner a{nullptr, nullptr, nullptr};
    Gunner b{nullptr, nullptr, nullptr};
};

void ExpectBox(const SDL_Rect& box, int x, int y, int w, int h) {
    EXPECT_EQ(box.x, x);
    EXPECT_EQ(box.y, y);
    EXPECT_EQ(box.w, w);
    EXPECT_EQ(box.h, h);
}

TEST_F(PlayerTest, StartsUnhurtAtItsPlaceWithTheFirstPictureSize) {
    Player* p = Make(a, Player::LEFT, 420, 30).player.get();
    const SDL_Rect* r = p->GetRect();
    ExpectBox(*r, 420, 30, PLAYER_W, PLAYER_H);
    EXPECT_FALSE(p->IsDead());
    EXPECT_EQ(p->GetScore(), 0);
    test::ClearScreen();
    p->Draw();
    EXPECT_EQ(test::FindOnScreen(HURT_COLOURS[0]).count, PLAYER_W * PLAYER_H);
}

TEST_F(PlayerTest, KeepsItsOwnCopyOfTheCallersPictures) {
    SDL_Surface* pictures[4] = {hurt[0], hurt[1], hurt[2], hurt[3]};
    a.shot = test::MakeSilentChunk();
    a.boom = test::MakeSilentChunk();
    a.player.reset(new Player(pictures, bulletStrip, a.shot, a.boom, Player::LEFT));
    for (int i = 0; i < 4; ++i) {
        pictures[i] = nullptr;
    }
    a.player->SetPos(500, 300);
    a.player->Hit();
    test::ClearScreen();
    a.player->Draw();
    EXPECT_EQ(test::FindOnScreen(HURT_COLOURS[1]).count, PLAYER_W * PLAYER_H);
}

struct MoveCase {
    const char* name;
    Player::Direction direction;
    int x, y;
    PlayerInput input;
    int steps;
    int wantX, wantY;
};

TEST_F(PlayerTest, MovesFourPixelsPerHeldKeyWithinItsHalfAndAboveTheScoreBar) {
    const PlayerInput left = Keys(true, false, false, false);
    const PlayerInput right = Keys(false, true, false, false);
    const MoveCase cases[] = {
        {"both horizontal keys: clamp, then move", Player::RIGHT, 2, 100,
         Keys(true, true, false, false), 1, 4, 100},
        {"right-hand player stops at the middle", Player::LEFT, 400, 100, left, 3, 400, 100},
        {"left-hand player stops at middle minus width", Player::RIGHT, 342, 100, right, 3, 350,
         100},
        {"half rule holds without keys", Player::RIGHT, 380, 100, NO_KEYS, 1, 350, 100},
        {"half rule holds without keys, right side", Player::LEFT, 10, 100, NO_KEYS, 1, 400, 100},
        {"screen edge on the right", Player::LEFT, 748, 100, right, 2, 750, 100},
        {"screen edge at the top", Player::LEFT, 500, 6, Keys(false, false, true, false), 2, 500,
         0},
        {"stops above the score bar", Player::RIGHT, 100, 500, Keys(false, false, false, true), 5,
         100, 510},
        {"bottom rule holds without keys", Player::LEFT, 500, 560, NO_KEYS, 1, 500, 510},
        {"diagonal", Player::LEFT, 500, 300, Keys(true, false, false, true), 2, 492, 308},
        {"both vertical keys cancel out", Player::LEFT, 500, 300, Keys(false, false, true, true), 2,
         500, 300},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Player* p = Make(a, c.direction, c.x, c.y).player.get();
        for (int i = 0; i < c.steps; ++i) {
            p->Input(c.input);
        }
        EXPECT_EQ(p->GetRect()->x, c.wantX);
        EXPECT_EQ(p->GetRect()->y, c.wantY);
    }
}

TEST_F(PlayerTest, FiresOnlyThirteenStepsAfterTheLastShotOrTheStartOfARound) {
    // 12 steps are 480 ms of step time, 13 are 520: a shot needs more than 500.
    Player* p = Make(a, Player::LEFT, 400, 100).player.get();
    test::AdvanceSteps(SHOT_STEPS - 1);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 0);
    EXPECT_EQ(BulletsOf(a).count, 0);
    test::AdvanceSteps(1);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 1);
    EXPECT_EQ(BulletsOf(a).count, 15 * 15);

    test::AdvanceSteps(SHOT_STEPS - 1);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 1);
    test::AdvanceSteps(1);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 2);

    test::AdvanceSteps(50);
    p->Reset();
    test::AdvanceSteps(SHOT_STEPS - 1);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 2);
    test::AdvanceSteps(1);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 3);

    // The step time wraps past zero (2^32 is no multiple of 40) between the
    // reset and the shot; the interval still counts 13 steps.
    fw->GetStepClock().SetStep(0xFFFFFFFFu / 40 - 5);
    p->Reset();
    test::AdvanceSteps(SHOT_STEPS - 1);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 3);
    test::AdvanceSteps(1);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 4);
}

TEST_F(PlayerTest, HeldFireKeyShootsOnceAndAnEarlyPressIsNotRemembered) {
    // The fire key as a sequence of steps: down, then up, by step number;
    // the player is told of a new press the way the game tells it.
    Player* p = Make(a, Player::RIGHT, 100, 100).player.get();
    const auto fireDown = [](int step) {
        return (step >= 5 && step <= 20) ||   // too early, then held past the half second
               (step >= 22 && step <= 25) ||  // a new press, long enough after the start
               (step >= 27 && step <= 35) ||  // too soon after that shot, then held on
               step >= 37;                    // pressed anew
    };
    std::vector<int> shotsAt;
    StepInput previous;
    for (int step = 0; step < 45; ++step) {
        StepInput input;
        input.SetDown(0, StepInput::FIRE, fireDown(step));
        p->Input(input.ForPlayer(0, previous));
        previous = input;
        shotsAt.push_back(a.Shots());
        test::AdvanceSteps(1);
    }
    EXPECT_EQ(shotsAt[5], 0);   // too early, and not kept for later
    EXPECT_EQ(shotsAt[21], 0);  // held all along
    EXPECT_EQ(shotsAt[22], 1);
    EXPECT_EQ(shotsAt[36], 1);
    EXPECT_EQ(shotsAt[37], 2);
    EXPECT_EQ(shotsAt[44], 2);
}

TEST_F(PlayerTest, BulletsStartBesideThePlayerAtItsMiddleLine) {
    Player* left = Make(a, Player::LEFT, 400, 100).player.get();
    Player* right = Make(b, Player::RIGHT, 100, 201).player.get();
    FireNow(a);
    right->Shoot();
    ExpectBox(BulletsOf(a).box, 385, 130, 15, 15);
    ExpectBox(BulletsOf(b).box, 150, 231, 15, 15);

    // Bullets are drawn over their player.
    left->SetPos(380, 120);
    EXPECT_EQ(BulletsOf(a).count, 15 * 15);
}

struct FlightCase {
    const char* name;
    Player::Direction direction;
    int playerX;
    int firstX;            // where the bullet starts
    int expiringUpdate;    // the update that marks it spent at the far edge
    int lastVisibleWidth;  // how much of it shows in that last frame
};

TEST_F(PlayerTest, BulletsFlySixPixelsAndExplodeTheUpdateAfterReachingTheFarEdge) {
    const FlightCase cases[] = {
        {"to the left, past the edge", Player::LEFT, 400, 385, 65, 10},
        {"to the left, onto the edge", Player::LEFT, 405, 390, 65, 15},
        {"to the right, past the edge", Player::RIGHT, 350, 400, 65, 10},
        {"to the right, onto the edge", Player::RIGHT, 303, 353, 72, 15},
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        Gunner& g = Make(a, c.direction, c.playerX, 100);
        const int step = c.direction == Player::LEFT ? -6 : 6;
        FireNow(g);
        ExpectBox(BulletsOf(g).box, c.firstX, 130, 15, 15);
        g.player->UpdateBullets();
        ExpectBox(BulletsOf(g).box, c.firstX + step, 130, 15, 15);
        for (int update = 2; update < c.expiringUpdate; ++update) {
            g.player->UpdateBullets();
        }
        EXPECT_EQ(BulletsOf(g).count, 15 * 15);

        g.player->UpdateBullets();  // reaches the edge: spent, yet drawn once more
        const test::ScreenArea last = BulletsOf(g);
        EXPECT_EQ(last.count, c.lastVisibleWidth * 15);
        EXPECT_FALSE(LiveBulletAt(g, last.box.x, last.box.y, bulletStrip));
        EXPECT_EQ(g.Booms(), 0);

        g.player->UpdateBullets();
        EXPECT_EQ(BulletsOf(g).count, 0);
        EXPECT_EQ(g.Booms(), 1);
        g.player->UpdateBullets();
        EXPECT_EQ(g.Booms(), 1);
        EXPECT_EQ(g.Shots(), 1);
        Mix_HaltChannel(-1);
    }
}

TEST_F(PlayerTest, HitsShowMoreDamageUntilDeadAndResetStartsAFreshRound) {
    Player* p = Make(a, Player::LEFT, 450, 200).player.get();
    const bool deadAfter[] = {false, false, true, true};
    const int picture[] = {1, 2, 3, 3};
    for (int hit = 0; hit < 4; ++hit) {
        SCOPED_TRACE(testing::Message() << "hit " << hit + 1);
        p->Hit();
        EXPECT_EQ(p->IsDead(), deadAfter[hit]);
        test::ClearScreen();
        p->Draw();
        EXPECT_EQ(test::FindOnScreen(HURT_COLOURS[picture[hit]]).count, PLAYER_W * PLAYER_H);
    }
    p->Reset();
    EXPECT_FALSE(p->IsDead());
    p->Hit();
    p->Hit();
    EXPECT_FALSE(p->IsDead());  // the count started again
    test::ClearScreen();
    p->Draw();
    EXPECT_EQ(test::FindOnScreen(HURT_COLOURS[2]).count, PLAYER_W * PLAYER_H);
}

TEST_F(PlayerTest, OneHitPerCallAndTheOtherBulletFliesOn) {
    Player* shooter = Make(a, Player::RIGHT, 0, 100).player.get();
    Player* target = Make(b, Player::LEFT, 60, 80).player.get();
    FireNow(a);
    shooter->UpdateBullets();  // the older bullet at x 56, the younger at 50
    FireNow(a);

    EXPECT_TRUE(shooter->BulletCollWithPlayer(target));
    EXPECT_EQ(shooter->GetScore(), 100);
    EXPECT_EQ(BulletsOf(a).count, 15 * 15 + 6 * 15);  // both still in the list

    shooter->UpdateBullets();  // the spent one goes, the other moves to 56
    EXPECT_EQ(a.Booms(), 1);
    ExpectBox(BulletsOf(a).box, 56, 130, 15, 15);
    EXPECT_TRUE(shooter->BulletCollWithPlayer(target));
    EXPECT_EQ(shooter->GetScore(), 200);
    EXPECT_FALSE(shooter->BulletCollWithPlayer(target));  // spent bullets hit nothing
    EXPECT_EQ(shooter->GetScore(), 200);
    EXPECT_EQ(target->GetScore(), 0);
    EXPECT_FALSE(target->IsDead());  // the caller decides on Hit
}

TEST_F(PlayerTest, ABulletOverThePlayerAndAnOpposingBulletIsSpentOnThePlayer) {
    Player* shooter = Make(a, Player::RIGHT, 0, 100).player.get();
    Player* target = Make(b, Player::LEFT, 60, 100).player.get();
    FireNow(b);  // the target's bullet at x 45 overlaps the shooter's at 50
    FireNow(a);

    EXPECT_TRUE(shooter->BulletCollWithPlayer(target));
    EXPECT_EQ(shooter->GetScore(), 100);
    EXPECT_TRUE(LiveBulletAt(b, 45, 130, bulletStrip));  // still live until asked here
}

TEST_F(PlayerTest, TwoBulletsOverOneOpposingBulletSpendOnlyTheOlder) {
    Player* shooter = Make(a, Player::RIGHT, 0, 100).player.get();
    Player* other = Make(b, Player::LEFT, 400, 100).player.get();
    FireNow(a);
    shooter->UpdateBullets();  // the older at x 56, the younger at 50
    FireNow(a);
    other->SetPos(68, 100);
    FireNow(b);  // at x 53: over both, but the other player is over neither
    other->SetPos(400, 100);

    EXPECT_FALSE(shooter->BulletCollWithPlayer(other));
    shooter->UpdateBullets();
    other->UpdateBullets();
    EXPECT_EQ(a.Booms(), 1);
    EXPECT_EQ(b.Booms(), 1);
    ExpectBox(BulletsOf(a).box, 56, 130, 15, 15);  // the younger moved on from 50
    EXPECT_EQ(BulletsOf(b).count, 0);
}

TEST_F(PlayerTest, BulletCancelsTheOldestLiveOverlappingBulletOnly) {
    Player* p = Make(a, Player::LEFT, 500, 100).player.get();
    FireNow(a);
    p->UpdateBullets();  // the older at x 479, the younger at 485
    FireNow(a);
    Bullet probe(bulletStrip, 480, 140);
    EXPECT_TRUE(p->BulletCollWithBullet(&probe));
    EXPECT_FALSE(probe.IsExpired());  // the caller marks its own bullet
    p->UpdateBullets();
    EXPECT_EQ(a.Booms(), 1);
    ExpectBox(BulletsOf(a).box, 479, 130, 15, 15);  // the younger, moved from 485

    Bullet touching(bulletStrip, 479 + 15, 130);
    EXPECT_FALSE(p->BulletCollWithBullet(&touching));
    EXPECT_TRUE(p->BulletCollWithBullet(&probe));
    EXPECT_FALSE(p->BulletCollWithBullet(&probe));
}

TEST_F(PlayerTest, ResetKeepsScoreAndPlaceAndDropsBulletsSilently) {
    Player* shooter = Make(a, Player::RIGHT, 0, 100).player.get();
    Player* target = Make(b, Player::LEFT, 60, 80).player.get();
    FireNow(a);
    ASSERT_TRUE(shooter->BulletCollWithPlayer(target));  // one spent bullet
    FireNow(a);                                          // and one live
    target->Hit();
    shooter->Reset();
    target->Reset();

    EXPECT_EQ(shooter->GetScore(), 100);
    ExpectBox(*shooter->GetRect(), 0, 100, PLAYER_W, PLAYER_H);
    EXPECT_EQ(BulletsOf(a).count, 0);
    shooter->UpdateBullets();
    EXPECT_EQ(a.Booms(), 0);
    test::ClearScreen();
    target->Draw();
    EXPECT_EQ(test::FindOnScreen(HURT_COLOURS[0]).count, PLAYER_W * PLAYER_H);
}

}  // namespace
