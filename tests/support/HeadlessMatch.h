// A match without a window or the game's media, for tests and benchmarks
// that play thousands of steps a second: the players' pictures and the
// bullet strip are blank surfaces of the game's sizes (48 x 64 gunners,
// 15 x 15 bullet frames), made and owned here. Beside it, rounds played
// between two deciders of keys, and the scripted players the computer is
// measured against.
//
// A framework with the game's 800 x 600 screen (GameScreenSettings) must
// exist while a HeadlessMatch lives: the rules read its width and its step
// clock.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>

#include "FrameworkSettings.h"
#include "MatchPlay.h"
#include "RandomPlayer.h"

namespace test {

// The game's window: 800 x 600, audio off.
FrameworkSettings GameScreenSettings();

class HeadlessMatch {
public:
    // Sets the step clock to step 0, as the game screen's start does.
    HeadlessMatch();
    ~HeadlessMatch();
    HeadlessMatch(const HeadlessMatch&) = delete;
    HeadlessMatch& operator=(const HeadlessMatch&) = delete;

    MatchPlay& GetPlay() { return *play; }
    const Match& GetMatch() const { return play->GetMatch(); }
    // One frame of the game: the step played as final, then the step clock
    // moved on.
    void Step(const StepInput& input);

private:
    SDL_Surface* gunner;
    SDL_Surface* bulletStrip;
    std::unique_ptr<MatchPlay> play;
};

// Decides one side's five keys (bits 0 to 4, as StepInput::GetOwnKeys) for
// the next step from the match as it stands; called once every step.
using Decider = std::function<Uint16(const Match&)>;

struct RoundResult {
    // 0 or 1; -1 when the round was not over within the steps allowed.
    int winner;
    int steps;
};

// Plays a round between the two sides: if the last one is over, a step with
// Enter starts it (it counts), then steps until it ends, at most maxSteps in
// all. Both deciders are asked every step.
RoundResult PlayRound(HeadlessMatch& match, const Decider& first, const Decider& second,
                      int maxSteps);

// A careless player: RandomPlayer's keys (random walks, fire tapped every 3
// to 22 steps) without its Enter, from its seed alone.
class RandomPresser {
public:
    explicit RandomPresser(Uint32 seed) : player(seed), step(0) {}
    Uint16 operator()(const Match&) { return player.Next(step++) & 0x1F; }

private:
    RandomPlayer player;
    Uint32 step;
};

// A player who stands still and never fires.
inline Uint16 StandingTarget(const Match&) {
    return 0;
}

}  // namespace test
