// The computer opponent: what one decision costs (goal: under 20 us a step,
// so that a hundred thousand steps of simulated matches take seconds), and
// how the levels fare against each other and against two scripted players,
// a standing target and a careless random presser. The rounds are the
// match's rules alone (HeadlessMatch), as in the unit tests; docs/computer.md
// has the table and the command.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "ComputerPlayer.h"
#include "HeadlessMatch.h"

namespace {

// The sides of the table: the three levels, then the scripted players.
const int STANDING = ComputerPlayer::LEVELS;
const int RANDOM = ComputerPlayer::LEVELS + 1;
const int ROUNDS = 200;
// Three minutes of play: a round not over by then counts for neither side.
const int MAX_ROUND_STEPS = 3 * 60 * 25;

// One side of a round: a computer of a level or a scripted player, seeded.
class Side {
public:
    Side(int kind, int player, Uint32 seed) : presser(seed) {
        if (kind < ComputerPlayer::LEVELS) {
            computer.reset(
                new ComputerPlayer(player, static_cast<ComputerPlayer::Level>(kind), seed));
        }
        standing = kind == STANDING;
    }
    Uint16 operator()(const Match& match) {
        if (computer) {
            return computer->Decide(match);
        }
        return standing ? test::StandingTarget(match) : presser(match);
    }

private:
    std::unique_ptr<ComputerPlayer> computer;
    test::RandomPresser presser;
    bool standing = false;
};

std::string SideName(int kind) {
    if (kind < ComputerPlayer::LEVELS) {
        return ComputerPlayer::GetSkill(static_cast<ComputerPlayer::Level>(kind)).name;
    }
    return kind == STANDING ? "standing" : "random";
}

// One decision of a computer (the benchmark's argument is its level) in a
// busy round: it plays a random presser until, after 300 steps at least,
// the round runs with four of his bullets in flight, and then decides again
// and again on that field.
void ComputerDecide(benchmark::State& state) {
    bench::GameFramework();
    test::HeadlessMatch match;
    ComputerPlayer computer(1, static_cast<ComputerPlayer::Level>(state.range(0)), 1);
    test::RandomPresser presser(2);
    const Match& field = match.GetMatch();
    for (int step = 0; step < 3000; ++step) {
        if (step >= 300 && !field.IsRoundOver() && field.GetPlayer(0).GetBullets().size() >= 4) {
            break;
        }
        const Uint16 sides[2] = {presser(field), computer.Decide(field)};
        StepInput input = StepInput::FromSides(sides);
        input.SetEnterDown(field.IsRoundOver() && step % 2 == 0);
        match.Step(input);
    }
    if (field.IsRoundOver() || field.GetPlayer(0).GetBullets().size() < 4) {
        state.SkipWithError("the round is not running with bullets in flight");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(computer.Decide(field));
    }
    state.SetLabel(SideName(static_cast<int>(state.range(0))));
}
BENCHMARK(ComputerDecide)->DenseRange(0, ComputerPlayer::LEVELS - 1);

// A whole step of a match between two hard computers: both decisions and
// the rules' step.
void ComputerMatchStep(benchmark::State& state) {
    bench::GameFramework();
    test::HeadlessMatch match;
    ComputerPlayer first(0, ComputerPlayer::HARD, 1);
    ComputerPlayer second(1, ComputerPlayer::HARD, 2);
    for (auto _ : state) {
        const Uint16 sides[2] = {first.Decide(match.GetMatch()), second.Decide(match.GetMatch())};
        StepInput input = StepInput::FromSides(sides);
        input.SetEnterDown(match.GetMatch().IsRoundOver());
        match.Step(input);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ComputerMatchStep);

// ROUNDS rounds of side a against side b, each in a fresh match with its own
// seeds, a as player 1 in half of them and as player 2 in the others:
// a's share of the rounds won, b's, those over three minutes, and the mean
// round in seconds of play.
void ComputerWinRate(benchmark::State& state) {
    bench::GameFramework();
    const int a = static_cast<int>(state.range(0));
    const int b = static_cast<int>(state.range(1));
    int won[2] = {0, 0};
    int unfinished = 0;
    long steps = 0;
    for (auto _ : state) {
        for (int round = 0; round < ROUNDS; ++round) {
            const int sideOfA = round % 2;
            test::HeadlessMatch match;
            Side sideA(a, sideOfA, 1000 + round);
            Side sideB(b, 1 - sideOfA, 5000 + round);
            test::Decider first = [&](const Match& m) {
                return sideOfA == 0 ? sideA(m) : sideB(m);
            };
            test::Decider second = [&](const Match& m) {
                return sideOfA == 1 ? sideA(m) : sideB(m);
            };
            const test::RoundResult result = test::PlayRound(match, first, second, MAX_ROUND_STEPS);
            steps += result.steps;
            if (result.winner < 0) {
                ++unfinished;
            } else {
                ++won[result.winner == sideOfA ? 0 : 1];
            }
        }
    }
    const double rounds = static_cast<double>(ROUNDS * state.iterations());
    state.counters["won_a_%"] = 100.0 * won[0] / rounds;
    state.counters["won_b_%"] = 100.0 * won[1] / rounds;
    state.counters["unfinished"] = unfinished;
    state.counters["round_s"] = steps / rounds / 25.0;
    state.SetLabel(SideName(a) + " vs " + SideName(b));
}
BENCHMARK(ComputerWinRate)
    ->ArgsProduct({benchmark::CreateDenseRange(0, ComputerPlayer::LEVELS - 1, 1),
                   benchmark::CreateDenseRange(0, RANDOM, 1)})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
