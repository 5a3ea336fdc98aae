#include "Player.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AudioOutput.h"
#include "ScreenPixels.h"
#include "State.h"
#include "TestSupport.h"

namespace {

// The pictures after 0, 1 and 2 hits and when dead, 50 x 60 each; bullets red.
const SDL_Color HURT_COLOURS[4] = {Color::blue, Color::green, Color::yellow, Color::white};
const SDL_Color BULLET_COLOUR = Color::red;
const int PLAYER_W = 50;
const int PLAYER_H = 60;

// Left, right, up, down, fire.
int LEFT_KEYS[5] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_RCTRL};
int RIGHT_KEYS[5] = {SDLK_a, SDLK_d, SDLK_w, SDLK_s, SDLK_LCTRL};

FrameworkSettings GameScreen() {
    FrameworkSettings settings = test::SmallSettings(false);
    settings.scrW = 800;
    settings.scrH = 600;
    return settings;
}

// Runs frames through Framework::Run, so that a fire press is told from a held
// key exactly as in the game. Each frame calls the step with its number after
// the keyboard snapshot; drawing moves the clock on, ending the frame.
class FrameScript : public State {
public:
    FrameScript(test::FakeClock& clock, int frames, std::function<void(int)> step)
        : clock(clock), frames(frames), step(std::move(step)) {}
    void Init() override {}
    void Quit() override {}
    void Input() override { step(frame); }
    void Update() override {
        if (++frame == frames) {
            SetDone(true);
        }
    }
    void Draw() override { clock.Advance(40); }

private:
    test::FakeClock& clock;
    int frames;
    int frame = 0;
    std::function<void(int)> step;
};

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
        g.player.reset(new Player(hurt, bulletStrip, g.shot, g.boom,
                                  direction == Player::LEFT ? LEFT_KEYS : RIGHT_KEYS, direction));
        g.player->SetPos(x, y);
        return g;
    }

    // Fires one shot as soon as the rules allow: 501 ms after the last one.
    void FireNow(Gunner& g) {
        clock.Advance(501);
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

    void RunFrames(int frames, std::function<void(int)> step) {
        fw->AddState(new FrameScript(clock, frames, std::move(step)));
        fw->Run();
    }

    test::FakeClock clock{10000};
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

TEST_F(PlayerTest, KeepsItsOwnCopiesOfTheCallersArrays) {
    SDL_Surface* pictures[4] = {hurt[0], hurt[1], hurt[2], hurt[3]};
    int keys[5] = {SDLK_j, SDLK_l, SDLK_i, SDLK_k, SDLK_SPACE};
    a.shot = test::MakeSilentChunk();
    a.boom = test::MakeSilentChunk();
    a.player.reset(new Player(pictures, bulletStrip, a.shot, a.boom, keys, Player::LEFT));
    for (int i = 0; i < 4; ++i) {
        pictures[i] = nullptr;
    }
    for (int& key : keys) {
        key = SDLK_UNKNOWN;
    }
    a.player->SetPos(500, 300);
    test::SetKey(SDLK_l, true);
    a.player->Input();
    EXPECT_EQ(a.player->GetRect()->x, 504);
    a.player->Hit();
    test::ClearScreen();
    a.player->Draw();
    EXPECT_EQ(test::FindOnScreen(HURT_COLOURS[1]).count, PLAYER_W * PLAYER_H);
}

struct MoveCase {
    const char* name;
    Player::Direction direction;
    int x, y;
    std::initializer_list<SDLKey> held;
    int frames;
    int wantX, wantY;
};

TEST_F(PlayerTest, MovesFourPixelsPerHeldKeyWithinItsHalfAndAboveTheScoreBar) {
    const MoveCase cases[] = {
        {"both horizontal keys: clamp, then move",
         Player::RIGHT,
         2,
         100,
         {SDLK_a, SDLK_d},
         1,
         4,
         100},
        {"right-hand player stops at the middle", Player::LEFT, 400, 100, {SDLK_LEFT}, 3, 400, 100},
        {"left-hand player stops at middle minus width",
         Player::RIGHT,
         342,
         100,
         {SDLK_d},
         3,
         350,
         100},
        {"half rule holds without keys", Player::RIGHT, 380, 100, {}, 1, 350, 100},
        {"half rule holds without keys, right side", Player::LEFT, 10, 100, {}, 1, 400, 100},
        {"screen edge on the right", Player::LEFT, 748, 100, {SDLK_RIGHT}, 2, 750, 100},
        {"screen edge at the top", Player::LEFT, 500, 6, {SDLK_UP}, 2, 500, 0},
        {"stops above the score bar", Player::RIGHT, 100, 500, {SDLK_s}, 5, 100, 510},
        {"bottom rule holds without keys", Player::LEFT, 500, 560, {}, 1, 500, 510},
        {"diagonal", Player::LEFT, 500, 300, {SDLK_LEFT, SDLK_DOWN}, 2, 492, 308},
        {"other player's keys do nothing", Player::LEFT, 500, 300, {SDLK_a, SDLK_s}, 2, 500, 300},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        Player* p = Make(a, c.direction, c.x, c.y).player.get();
        test::ReleaseAllKeys();
        for (SDLKey key : c.held) {
            test::SetKey(key, true);
        }
        for (int i = 0; i < c.frames; ++i) {
            p->Input();
        }
        EXPECT_EQ(p->GetRect()->x, c.wantX);
        EXPECT_EQ(p->GetRect()->y, c.wantY);
    }
}

TEST_F(PlayerTest, FiresOnlyMoreThanHalfASecondAfterTheLastShotOrTheStartOfARound) {
    Player* p = Make(a, Player::LEFT, 400, 100).player.get();
    const Uint32 start = clock.Now();
    clock.Set(start + 500);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 0);
    EXPECT_EQ(BulletsOf(a).count, 0);
    clock.Set(start + 501);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 1);
    EXPECT_EQ(BulletsOf(a).count, 15 * 15);

    clock.Advance(500);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 1);
    clock.Advance(1);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 2);

    clock.Advance(2000);
    p->Reset();
    const Uint32 reset = clock.Now();
    clock.Set(reset + 500);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 2);
    clock.Set(reset + 501);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 3);

    // The timer counts in unsigned ticks, across the counter's wrap.
    clock.Set(0xFFFFFF00u);
    p->Reset();
    clock.Set(0xFFFFFF00u + 501);
    p->Shoot();
    EXPECT_EQ(a.Shots(), 4);
}

TEST_F(PlayerTest, HeldFireKeyShootsOnceAndAnEarlyPressIsNotRemembered) {
    Player* p = Make(a, Player::RIGHT, 100, 100).player.get();
    const Uint32 start = clock.Now();
    int shotsAt[40] = {};
    RunFrames(40, [&](int frame) {
        switch (frame) {
            case 1:  // pressed exactly 500 ms after construction, then held
                clock.Set(start + 500);
                test::SetKey(SDLK_LCTRL, true);
                break;
            case 20:
            case 25:
            case 35:
                test::SetKey(SDLK_LCTRL, false);
                break;
            case 21:  // a new press, long enough after construction
            case 27:  // too soon after that shot, then held past the half second
            case 36:  // pressed anew
                test::SetKey(SDLK_LCTRL, true);
                break;
            default:
                break;
        }
        p->Input();
        shotsAt[frame] = a.Shots();
    });
    EXPECT_EQ(shotsAt[1], 0);   // too early, and not kept for later
    EXPECT_EQ(shotsAt[19], 0);  // held all along
    EXPECT_EQ(shotsAt[21], 1);
    EXPECT_EQ(shotsAt[34], 1);
    EXPECT_EQ(shotsAt[36], 2);
    EXPECT_EQ(shotsAt[39], 2);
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
