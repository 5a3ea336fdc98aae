// One Game::Draw of a known scene against the same blits, fills and text
// renders written with raw SDL calls: once with the engine's own colour-key
// blitter (what is left is the engine's overhead) and once with SDL_UpperBlit
// throughout (a plain SDL 1.2 program). Before timing, each SceneDraw
// benchmark checks that the three draws leave the very same picture on the
// screen; SceneOverhead and FrameParts draw the same scenes.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "ColorKeyBlit.h"
#include "GameScene.h"

namespace {

enum class Drawer { Engine, RawEngineBlitter, RawUpperBlit };

// A negative bullet count stands for the finished round (ten bullets).
bench::SceneView PlayScene(bench::ScriptedGame& scripted, int bullets) {
    if (bullets < 0) {
        return bench::PlayFinishedRound(scripted);
    }
    return bench::PlayRunningRound(scripted, bullets / 2);
}

std::vector<Uint8> DrawnBy(SDL_Surface* screen, const std::function<void()>& draw) {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 128, 255));
    draw();
    return bench::ScreenPixels(screen);
}

// With QUELLOR_BENCH_SCENES set to a folder, the engine's picture of each
// scene is saved there, for comparing with other drawers by eye.
void SaveScene(SDL_Surface* screen, const char* scene) {
    const char* folder = std::getenv("QUELLOR_BENCH_SCENES");
    if (folder != nullptr) {
        SDL_SaveBMP(screen, (std::string(folder) + "/" + scene + ".bmp").c_str());
    }
}

void SceneDraw(benchmark::State& state, Drawer drawer, int bullets, const char* scene) {
    SDL_Surface* screen = bench::GameFramework()->GetScreen();
    bench::ScriptedGame scripted;
    Game& game = scripted.GetGame();
    const bench::SceneView view = PlayScene(scripted, bullets);
    const bench::RawScene raw(game, view);

    const std::vector<Uint8> engine = DrawnBy(screen, [&] { game.Draw(); });
    if (drawer == Drawer::Engine) {
        SaveScene(screen, scene);
    }
    if (engine != DrawnBy(screen, [&] { raw.Draw(screen, BlitColorKeyed); }) ||
        engine != DrawnBy(screen, [&] { raw.Draw(screen, SDL_UpperBlit); })) {
        state.SkipWithError("the raw SDL draw does not match Game::Draw");
        return;
    }

    for (auto _ : state) {
        switch (drawer) {
            case Drawer::Engine:
                game.Draw();
                break;
            case Drawer::RawEngineBlitter:
                raw.Draw(screen, BlitColorKeyed);
                break;
            case Drawer::RawUpperBlit:
                raw.Draw(screen, SDL_UpperBlit);
                break;
        }
        benchmark::ClobberMemory();
    }
    state.counters["bullets"] =
        static_cast<double>(view.bullets[0].size() + view.bullets[1].size());
}

Uint64 ThreadCpuNs() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<Uint64>(now.tv_sec) * 1000000000u + static_cast<Uint64>(now.tv_nsec);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The engine's draw and the raw draw with the same blitter in turns within
// one benchmark, each draw timed on its own (thread CPU time), in the order
// E R R E E R ...: each follows itself and the other equally often, and a
// change of load on the machine falls on both alike. Reports the median of
// each and the engine's ratio. (SDL_UpperBlit's draw is left out here: it
// sweeps the caches, and whichever draw followed it would pay for that.)
void SceneOverhead(benchmark::State& state, int bullets) {
    SDL_Surface* screen = bench::GameFramework()->GetScreen();
    bench::ScriptedGame scripted;
    Game& game = scripted.GetGame();
    const bench::RawScene raw(game, PlayScene(scripted, bullets));
    const std::function<void()> drawers[2] = {[&] { game.Draw(); },
                                              [&] { raw.Draw(screen, BlitColorKeyed); }};
    std::vector<double> times[2];
    int first = 0;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            const int drawer = (first + i) % 2;
            const Uint64 start = ThreadCpuNs();
            drawers[drawer]();
            benchmark::ClobberMemory();
            times[drawer].push_back(static_cast<double>(ThreadCpuNs() - start));
        }
        first = 1 - first;
    }
    const double engine = Median(times[0]);
    const double rawTime = Median(times[1]);
    state.counters["engine_us"] = engine / 1000.0;
    state.counters["raw_us"] = rawTime / 1000.0;
    state.counters["engine_to_raw"] = engine / rawTime;
}

// What a frame's time goes to: the finished round's draw (engine blitter)
// step by step, each step timed on its own (thread CPU time, median).
void FrameParts(benchmark::State& state) {
    SDL_Surface* screen = bench::GameFramework()->GetScreen();
    bench::ScriptedGame scripted;
    const bench::RawScene raw(scripted.GetGame(), bench::PlayFinishedRound(scripted));
    std::vector<double> times[bench::SCENE_PARTS];
    for (auto _ : state) {
        for (int part = 0; part < bench::SCENE_PARTS; ++part) {
            const Uint64 start = ThreadCpuNs();
            raw.DrawPart(static_cast<bench::ScenePart>(part), screen, BlitColorKeyed);
            benchmark::ClobberMemory();
            times[part].push_back(static_cast<double>(ThreadCpuNs() - start));
        }
    }
    const char* const names[bench::SCENE_PARTS] = {"background_us", "players_bullets_us",
                                                   "score_bar_us", "score_texts_us", "messages_us"};
    for (int part = 0; part < bench::SCENE_PARTS; ++part) {
        state.counters[names[part]] = Median(times[part]) / 1000.0;
    }
}

}  // namespace

BENCHMARK(FrameParts);
BENCHMARK_CAPTURE(SceneOverhead, running_0, 0);
BENCHMARK_CAPTURE(SceneOverhead, running_10, 10);
BENCHMARK_CAPTURE(SceneOverhead, running_100, 100);
BENCHMARK_CAPTURE(SceneOverhead, finished_10, -1);

// Each scene's three drawers run back to back, so that they share the
// machine's load as closely as possible.
#define QUELLOR_SCENE(name, bullets)                                                           \
    BENCHMARK_CAPTURE(SceneDraw, name##_engine, Drawer::Engine, bullets, #name);               \
    BENCHMARK_CAPTURE(SceneDraw, name##_raw_engine_blitter, Drawer::RawEngineBlitter, bullets, \
                      #name);                                                                  \
    BENCHMARK_CAPTURE(SceneDraw, name##_raw_upperblit, Drawer::RawUpperBlit, bullets, #name)

QUELLOR_SCENE(running_0, 0);
QUELLOR_SCENE(running_10, 10);
QUELLOR_SCENE(running_100, 100);
QUELLOR_SCENE(finished_10, -1);
