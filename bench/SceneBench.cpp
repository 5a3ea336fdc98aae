// One Game::Draw of a known scene against the same blits, fills and text
// renders written with raw SDL calls: once with the engine's own colour-key
// blitter (what is left is the engine's overhead) and once with SDL_UpperBlit
// throughout (a plain SDL 1.2 program). Before timing, each benchmark checks
// that the three draws leave the very same picture on the screen.
#include <benchmark/benchmark.h>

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

}  // namespace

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
