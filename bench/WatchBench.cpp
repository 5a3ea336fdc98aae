// A watcher's catch-up with a 10-minute match: 15 000 final steps played the
// way WatchInput plays them (the step clock set to each step, sounds held,
// MatchPlay::PlayFinal), in frames of at most WatchInput::CATCH_UP_STEPS
// steps and CATCH_UP_MS milliseconds, on a headless match. The network's part
// (the server handing the steps over) is measured by bench/measure_watchers.sh;
// here every step is already there, as after the last of those round trips.
//
// The match is two random pressers' 15 000 steps, Enter pressed whenever a
// round is over, recorded once; each run must end in the recorded state.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "HeadlessMatch.h"
#include "StepInput.h"
#include "WatchInput.h"

namespace {

// 10 minutes at 25 steps a second.
const int MATCH_STEPS = 15000;

struct Recorded {
    std::vector<Uint16> sides;  // two a step, as NetWatch::TakeStep gives them
    Uint64 stateHash;
    int scores[2];
    int rounds;
};

const Recorded& TenMinuteMatch() {
    static Recorded recorded;
    if (!recorded.sides.empty()) {
        return recorded;
    }
    test::HeadlessMatch match;
    test::RandomPresser first(11);
    test::RandomPresser second(12);
    recorded.rounds = 0;
    bool wasOver = false;
    for (int step = 0; step < MATCH_STEPS; ++step) {
        const Match& field = match.GetMatch();
        Uint16 sides[2] = {first(field), second(field)};
        // Enter is a new press only after a step without it.
        if (field.IsRoundOver() && step % 2 == 0) {
            sides[step % 4 == 0 ? 0 : 1] |= 1 << StepInput::KEYS_PER_PLAYER;
        }
        recorded.sides.push_back(sides[0]);
        recorded.sides.push_back(sides[1]);
        match.Step(StepInput::FromSides(sides));
        if (field.IsRoundOver() && !wasOver) {
            ++recorded.rounds;
        }
        wasOver = field.IsRoundOver();
    }
    recorded.stateHash = match.GetMatch().GetStateHash();
    recorded.scores[0] = match.GetMatch().GetPlayer(0).GetScore();
    recorded.scores[1] = match.GetMatch().GetPlayer(1).GetScore();
    return recorded;
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// WatchInput::PlayOne without the network: the step clock says this step,
// however many a frame plays, and the catch-up is silent.
void PlayOne(MatchPlay& play, const Uint16* sides, Uint32 step) {
    framework->GetStepClock().SetStep(step);
    framework->SetSoundsHeld(true);
    play.PlayFinal(StepInput::FromSides(sides));
    framework->SetSoundsHeld(false);
}

void WatchCatchUp(benchmark::State& state) {
    bench::GameFramework();
    const Recorded& match = TenMinuteMatch();
    const Uint32 total = static_cast<Uint32>(match.sides.size() / 2);
    const double frameMs = framework->GetStepClock().GetStepLength();
    double frames = 0;
    double pacedMs = 0;
    double longestFrameMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<test::HeadlessMatch> watcher(new test::HeadlessMatch());
        MatchPlay& play = watcher->GetPlay();
        state.ResumeTiming();
        Uint32 next = 0;
        // Bounded: every frame plays at least one step.
        while (next < total) {
            const Clock::time_point frameStart = Clock::now();
            const Uint32 start = SDL_GetTicks();
            for (Uint32 played = 0; played < WatchInput::CATCH_UP_STEPS && next < total &&
                                    SDL_GetTicks() - start < WatchInput::CATCH_UP_MS;
                 ++played, ++next) {
                PlayOne(play, &match.sides[2 * next], next);
            }
            const double workMs = MsSince(frameStart);
            // The game's loop gives each frame at least one step's time.
            pacedMs += std::max(workMs, frameMs);
            longestFrameMs = std::max(longestFrameMs, workMs);
            ++frames;
        }
        state.PauseTiming();
        const Match& end = play.GetMatch();
        if (end.GetStateHash() != match.stateHash ||
            end.GetPlayer(0).GetScore() != match.scores[0] ||
            end.GetPlayer(1).GetScore() != match.scores[1] || play.GetStepsPlayed() != total) {
            state.SkipWithError("the watcher's match did not end where the players' did");
            return;
        }
        watcher.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["steps"] = total;
    state.counters["rounds"] = match.rounds;
    state.counters["frames"] = frames / runs;
    state.counters["paced_ms"] = pacedMs / runs;
    state.counters["longest_frame_ms"] = longestFrameMs;
    state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(WatchCatchUp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
