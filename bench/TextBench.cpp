// DrawTextA of the score text in the game's font, solid and blended, against
// the raw render, blit and free it replaces: after its first call the engine
// blits the text from its text cache, as it does in every frame of the game.
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

namespace {

const char* const SCORE = "Score: 300";

class TextFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        const bench::InDataDirectory data;
        screen = bench::GameFramework()->GetScreen();
        font = TTF_OpenFont("fonts/font.ttf", 20);
    }
    void TearDown(const benchmark::State&) override { bench::GameFramework()->FreeFont(font); }

protected:
    void Engine(benchmark::State& state, bool blended) {
        for (auto _ : state) {
            bench::GameFramework()->DrawTextA(SCORE, 10, 568, font, Color::white, blended);
            benchmark::ClobberMemory();
        }
    }
    void Raw(benchmark::State& state, bool blended) {
        for (auto _ : state) {
            SDL_Surface* text = blended ? TTF_RenderText_Blended(font, SCORE, Color::white)
                                        : TTF_RenderText_Solid(font, SCORE, Color::white);
            SDL_Rect place = {10, 568, 0, 0};
            SDL_UpperBlit(text, nullptr, screen, &place);
            SDL_FreeSurface(text);
            benchmark::ClobberMemory();
        }
    }

    SDL_Surface* screen = nullptr;
    TTF_Font* font = nullptr;
};

}  // namespace

BENCHMARK_F(TextFixture, SolidEngine)(benchmark::State& state) {
    Engine(state, false);
}

BENCHMARK_F(TextFixture, SolidRaw)(benchmark::State& state) {
    Raw(state, false);
}

BENCHMARK_F(TextFixture, BlendedEngine)(benchmark::State& state) {
    Engine(state, true);
}

BENCHMARK_F(TextFixture, BlendedRaw)(benchmark::State& state) {
    Raw(state, true);
}
