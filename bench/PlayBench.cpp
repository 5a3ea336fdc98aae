// One step of play (Match::Step, keyboard read included) with both players firing
// as fast as the game allows, and the collision tests alone with the most
// bullets a round can hold (10 a player: a shot each 13 steps at most, and a
// bullet lives 122 steps). Each beside the same work written against SDL
// directly: the key state array, rectangles and a vector of shots.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GameScene.h"
#include "Player.h"

namespace {

using bench::BULLET_FRAMES;
using bench::BULLET_SIZE;
using bench::PLAYER_H;
using bench::PLAYER_W;
using bench::SHOT_INTERVAL_MS;
using bench::STEP_MS;

const int MAX_BULLETS = 10;

// The comparisons are strict, so rectangles that only touch don't overlap: a shot whose right edge
// is at 742 misses a body that starts at x = 742.
bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x + a.w > b.x && a.x < b.x + b.w && a.y + a.h > b.y && a.y < b.y + b.h;
}

// A hand-written gunner: what a plain SDL program would keep for a player.
struct RawShot {
    SDL_Rect rect;
    int frame;
    // Time of the last frame change, or of firing while the shot still shows its first frame.
    Uint32 lastChange;
    // Marks a spent shot. It stays in the vector, and counts in its size, until the next
    // RawMoveShots drops it.
    bool expired;
};

struct RawGunner {
    SDL_Rect body;
    std::vector<RawShot> shots;
    Uint32 lastShot;
    int direction;  // +1 fires right, -1 fires left
    // In the order left, right, up, down, fire; RawInput relies on these positions.
    SDLKey keys[5];
    // Hits taken from the opponent, whereas score grows by 100 for each hit landed.
    int hits;
    int score;
};

// Keeps the whole rectangle on the screen. The tighter limits, the middle line and the bottom at
// 570, are applied by RawInput.
void Clamp(SDL_Rect& r) {
    r.x = static_cast<Sint16>(r.x < 0 ? 0 : r.x);
    r.x = static_cast<Sint16>(r.x + r.w > bench::SCREEN_W ? bench::SCREEN_W - r.w : r.x);
    r.y = static_cast<Sint16>(r.y < 0 ? 0 : r.y);
    r.y = static_cast<Sint16>(r.y + r.h > bench::SCREEN_H ? bench::SCREEN_H - r.h : r.y);
}

void Walk(SDL_Rect& body, int dx, int dy) {
    body.x = static_cast<Sint16>(body.x + dx);
    body.y = static_cast<Sint16>(body.y + dy);
    Clamp(body);
}

// Moves come before the shot, so a bullet leaves from where the gunner stands after this step's
// walking. Both keys of a pair may be down at once; the moves then cancel out unless a limit cuts
// one short.
void RawInput(RawGunner& g, const Uint8* keys, Uint32 now) {
    const int half = bench::SCREEN_W / 2;
    if (keys[g.keys[0]]) {
        Walk(g.body, -4, 0);
    }
    if (keys[g.keys[1]]) {
        Walk(g.body, 4, 0);
    }
    // Each gunner keeps to his own half: the one firing left can't go below x = 400, and the one
    // firing right stops at x = 400 - 48 = 352.
    if (g.direction < 0 && g.body.x < half) {
        g.body.x = static_cast<Sint16>(half);
    }
    if (g.direction > 0 && g.body.x + g.body.w > half) {
        g.body.x = static_cast<Sint16>(half - g.body.w);
    }
    if (keys[g.keys[2]]) {
        Walk(g.body, 0, -4);
    }
    if (keys[g.keys[3]]) {
        Walk(g.body, 0, 4);
    }
    if (g.body.y + g.body.h > 570) {
        g.body.y = static_cast<Sint16>(570 - g.body.h);
    }
    // The unsigned difference stays right even if the tick count wraps. The test is strict: 12
    // steps make 480 ms and are too few, 13 make 520 ms and allow the shot.
    if (keys[g.keys[4]] && now - g.lastShot > SHOT_INTERVAL_MS) {
        // The bullet starts just outside the body, at x = 10 + 48 = 58 for the first gunner and
        // 742 - 15 = 727 for the second.
        const int x = g.direction > 0 ? g.body.x + g.body.w : g.body.x - BULLET_SIZE;
        const SDL_Rect rect = {static_cast<Sint16>(x), static_cast<Sint16>(g.body.y + g.body.h / 2),
                               BULLET_SIZE, BULLET_SIZE};
        g.shots.push_back(RawShot{rect, 0, now, false});
        g.lastShot = now;
    }
}

// Drops the shots that expired before this call, then moves the rest. A shot that reaches the edge
// now is only marked and stays for one more step, which the bullet count of ten depends on.
void RawMoveShots(RawGunner& g, Uint32 now) {
    std::vector<RawShot>::iterator end = g.shots.begin();
    // Packs the live shots towards the front in their old order, so the vector is compacted in
    // place without allocating.
    for (RawShot& shot : g.shots) {
        if (!shot.expired) {
            *end++ = shot;
        }
    }
    g.shots.erase(end, g.shots.end());
    for (RawShot& shot : g.shots) {
        shot.rect.x = static_cast<Sint16>(shot.rect.x + 6 * g.direction);
        if (g.direction < 0 ? shot.rect.x <= 0 : shot.rect.x + shot.rect.w >= bench::SCREEN_W) {
            shot.expired = true;
        }
        // A shot fired in this same step has lastChange equal to now, so its first move still
        // shows frame 0; from then on every 40 ms step changes the frame.
        if (now - shot.lastChange >= STEP_MS) {
            shot.frame = (shot.frame + 1) % BULLET_FRAMES;
            shot.lastChange = now;
        }
    }
}

// Tests g's shots against the opponent's body and shots, and returns true at the first body hit,
// leaving g's later shots untested in this call. Spent shots are only marked here, so neither
// vector changes size while it is being walked.
bool RawCollide(RawGunner& g, RawGunner& opponent) {
    for (RawShot& shot : g.shots) {
        if (Overlap(shot.rect, opponent.body) && !shot.expired) {
            shot.expired = true;
            g.score += 100;
            return true;
        }
        for (RawShot& other : opponent.shots) {
            if (Overlap(other.rect, shot.rect) && !other.expired) {
                other.expired = true;
                shot.expired = true;
                // One shot takes out at most one opposing shot in a call.
                break;
            }
        }
    }
    return false;
}

// The order matters: the first gunner's shots are moved and tested while the second's are still
// where the previous step left them.
void RawUpdate(RawGunner* gunners, Uint32 now) {
    for (int i = 0; i < 2; ++i) {
        RawMoveShots(gunners[i], now);
        if (RawCollide(gunners[i], gunners[1 - i])) {
            ++gunners[1 - i].hits;
        }
    }
}

// Both gunners where the game's script puts them: player 2 at the bottom.
void MakeRawGunners(RawGunner* gunners, Uint32 now) {
    // lastShot starts at now, so nobody can fire until more than 500 ms have passed; callers
    // advance the clock by the interval before their first step.
    gunners[0] = RawGunner{{10, 10, PLAYER_W, PLAYER_H},
                           {},
                           now,
                           1,
                           {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_RCTRL},
                           0,
                           0};
    gunners[1] = RawGunner{{bench::SCREEN_W - PLAYER_W - 10, 570 - PLAYER_H, PLAYER_W, PLAYER_H},
                           {},
                           now,
                           -1,
                           {SDLK_a, SDLK_d, SDLK_w, SDLK_s, SDLK_LCTRL},
                           0,
                           0};
    // Reserved after the assignments above, which replace the vectors. Ten shots and one spare
    // fit, so firing in the timed loop doesn't allocate.
    gunners[0].shots.reserve(MAX_BULLETS + 1);
    gunners[1].shots.reserve(MAX_BULLETS + 1);
}

// The step count after the first shots at which both have 10 bullets out.
const int FULL_STEPS = (MAX_BULLETS - 1) * bench::STEPS_PER_SHOT + 4;

// Plays 9 * 13 + 4 = 121 steps after the first shot, when ten bullets a side are out, and proves
// that state before timing: the game's own drawing must match the predicted scene pixel for pixel.
void PlayStepEngine(benchmark::State& state) {
    SDL_Surface* screen = bench::GameFramework()->GetScreen();
    bench::ScriptedGame scripted;
    const bench::SceneView view = bench::PlaySteadyRound(scripted, FULL_STEPS);
    const bench::RawScene raw(scripted.GetGame(), view);
    scripted.GetGame().Draw();
    // Copied before the raw drawing, which goes onto the same screen.
    const std::vector<Uint8> engine = bench::ScreenPixels(screen);
    raw.Draw(screen, SDL_UpperBlit);
    if (engine != bench::ScreenPixels(screen) || view.bullets[0].size() != MAX_BULLETS) {
        state.SkipWithError("the game is not in the scripted state");
        return;
    }
    // Carries on the rhythm at step 122, so the next shots fall in step 130.
    int n = FULL_STEPS + 1;
    for (auto _ : state) {
        bench::SteadyStep(scripted, n++);
    }
}
BENCHMARK(PlayStepEngine);

void PlayStepRaw(benchmark::State& state) {
    bench::ManualClock clock;
    RawGunner gunners[2];
    MakeRawGunners(gunners, clock.Now());
    // SDL's live key array, the same memory SetKey writes to. The step clears both fire keys at
    // its end, so none stays down for other benchmarks.
    Uint8* keys = SDL_GetKeyState(nullptr);
    int n = 0;
    // Time moves first, then both gunners read the keys, then both are updated; n counts the steps
    // and sets the firing rhythm.
    auto step = [&] {
        clock.Advance(STEP_MS);
        const bool fire = n++ % bench::STEPS_PER_SHOT == 0;
        keys[SDLK_RCTRL] = keys[SDLK_LCTRL] = fire ? 1 : 0;
        RawInput(gunners[0], keys, clock.Now());
        RawInput(gunners[1], keys, clock.Now());
        RawUpdate(gunners, clock.Now());
        keys[SDLK_RCTRL] = keys[SDLK_LCTRL] = 0;
    };
    // With the first step's own 40 ms this makes 540 ms since lastShot, enough for a shot at n =
    // 0.
    clock.Advance(SHOT_INTERVAL_MS);
    // Runs n = 0 to 121. The first shot makes its 122nd move in the last of these steps and is
    // marked expired but still stored, so the size check finds ten.
    while (n <= FULL_STEPS) {
        step();
    }
    if (gunners[0].shots.size() != MAX_BULLETS || gunners[1].shots.size() != MAX_BULLETS) {
        state.SkipWithError("the raw gunners are not in the scripted state");
        return;
    }
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(gunners);
    }
}
BENCHMARK(PlayStepRaw);

// Two players of the game's media with 10 bullets each in flight, at heights
// where nothing meets, so that every test runs and none changes anything.
void CollisionsEngine(benchmark::State& state) {
    bench::ScriptedGame scripted;
    Game& game = scripted.GetGame();
    SDL_Surface* hurt[2][4];
    for (int p = 0; p < 2; ++p) {
        for (int d = 0; d < 4; ++d) {
            hurt[p][d] = game.IMG("p" + std::to_string(p + 1) + "hurt" + std::to_string(d));
        }
    }
    Player one(hurt[0], game.IMG("bullet"), nullptr, nullptr, Player::RIGHT);
    Player two(hurt[1], game.IMG("bullet"), nullptr, nullptr, Player::LEFT);
    one.SetPos(10, 10);
    two.SetPos(bench::SCREEN_W - PLAYER_W - 10, 570 - PLAYER_H);
    // Puts 13 steps, 520 ms, between making the players and their first shot, past the 500 ms a
    // shot has to wait.
    bench::ScriptedGame::SkipSteps(bench::SHOT_STEPS);
    for (int n = 0; n <= FULL_STEPS; ++n) {
        bench::ScriptedGame::SkipSteps(1);
        // Shooting before updating gives a new bullet its first move in the step it was fired, the
        // same order as in the raw version.
        if (n % bench::STEPS_PER_SHOT == 0) {
            one.Shoot();
            two.Shoot();
        }
        one.UpdateBullets();
        two.UpdateBullets();
    }
    // The timed calls work on the same bullets over and over, which only compares like with like
    // as long as no bullet is spent.
    for (auto _ : state) {
        benchmark::DoNotOptimize(one.BulletCollWithPlayer(&two));
        benchmark::DoNotOptimize(two.BulletCollWithPlayer(&one));
    }
    // Checked after the loop, since a hit could come from any of the timed calls.
    if (one.GetScore() != 0 || two.GetScore() != 0) {
        state.SkipWithError("a bullet hit: the tests changed the players");
    }
}
BENCHMARK(CollisionsEngine);

void CollisionsRaw(benchmark::State& state) {
    bench::ManualClock clock;
    RawGunner gunners[2];
    MakeRawGunners(gunners, clock.Now());
    clock.Advance(SHOT_INTERVAL_MS);
    for (int n = 0; n <= FULL_STEPS; ++n) {
        clock.Advance(STEP_MS);
        const Uint8 keys[SDLK_LAST] = {};
        for (RawGunner& g : gunners) {
            if (n % bench::STEPS_PER_SHOT == 0) {
                // Each gunner gets an array with just his own fire key set, so SDL's live key
                // state is left untouched.
                Uint8 fire[SDLK_LAST] = {};
                fire[g.keys[4]] = 1;
                RawInput(g, fire, clock.Now());
            } else {
                RawInput(g, keys, clock.Now());
            }
        }
        // Only moves the shots; the collision test is left to the timed loop.
        RawMoveShots(gunners[0], clock.Now());
        RawMoveShots(gunners[1], clock.Now());
    }
    if (gunners[0].shots.size() != MAX_BULLETS || gunners[1].shots.size() != MAX_BULLETS) {
        state.SkipWithError("the raw gunners are not in the scripted state");
        return;
    }
    // Each call makes 10 body tests and 10 * 10 shot tests. The first gunner's shots fly at y = 42
    // and the second's at y = 538, so nothing overlaps and no test ends the loops early.
    for (auto _ : state) {
        benchmark::DoNotOptimize(RawCollide(gunners[0], gunners[1]));
        benchmark::DoNotOptimize(RawCollide(gunners[1], gunners[0]));
    }
    if (gunners[0].score != 0 || gunners[1].score != 0) {
        state.SkipWithError("a bullet hit: the tests changed the gunners");
    }
}
BENCHMARK(CollisionsRaw);

}  // namespace
