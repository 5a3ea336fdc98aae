// The colour-key blit fast path against SDL's generic colour-key blitter, for
// the game's background (800 x 600, no key pixels) and a player-sized sprite
// (48 x 64, key around an oval figure), with a plain copy of the screen as
// the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchSupport.h"

namespace {

const int SPRITE_W = 48;
const int SPRITE_H = 64;

void SetPixel(SDL_Surface* surface, int x, int y, Uint32 value) {
    Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
    reinterpret_cast<Uint32*>(row)[x] = value;
}

Uint32 MagentaKey(const SDL_Surface* surface) {
    return SDL_MapRGB(surface->format, 255, 0, 255);
}

// Colour ramps that never reach magenta, like a painted background.
SDL_Surface* MakeBackground() {
    SDL_Surface* surface = bench::MakeScreenFormatSurface(bench::SCREEN_W, bench::SCREEN_H);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            SetPixel(surface, x, y,
                     SDL_MapRGB(surface->format, x * 255 / bench::SCREEN_W,
                                y * 255 / bench::SCREEN_H, (x ^ y) & 0xFF));
        }
    }
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, MagentaKey(surface));
    return surface;
}

// An oval figure on the key, about a fifth of the pixels transparent.
SDL_Surface* MakeSprite() {
    SDL_Surface* surface = bench::MakeScreenFormatSurface(SPRITE_W, SPRITE_H);
    const Uint32 key = MagentaKey(surface);
    for (int y = 0; y < SPRITE_H; ++y) {
        for (int x = 0; x < SPRITE_W; ++x) {
            const double dx = (x - SPRITE_W / 2 + 0.5) / (SPRITE_W / 2);
            const double dy = (y - SPRITE_H / 2 + 0.5) / (SPRITE_H / 2);
            const bool inside = dx * dx + dy * dy <= 1.0;
            SetPixel(surface, x, y, inside ? SDL_MapRGB(surface->format, 40 + x, 90 + y, 30) : key);
        }
    }
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, MagentaKey(surface));
    return surface;
}

class BlitFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        screen = bench::GameFramework()->GetScreen();
        background = MakeBackground();
        sprite = MakeSprite();
    }
    void TearDown(const benchmark::State&) override {
        SDL_FreeSurface(background);
        SDL_FreeSurface(sprite);
    }

protected:
    static void CountPixels(benchmark::State& state, const SDL_Surface* surface) {
        state.SetBytesProcessed(state.iterations() * surface->w * surface->h * 4);
    }
    // What the game does: Framework::Draw, which takes the fast path.
    static void DrawRepeatedly(benchmark::State& state, SDL_Surface* surface, int x, int y) {
        for (auto _ : state) {
            bench::GameFramework()->Draw(surface, x, y);
            benchmark::ClobberMemory();
        }
        CountPixels(state, surface);
    }
    // The same blit through SDL's generic colour-key blitter.
    void BlitBySdlRepeatedly(benchmark::State& state, SDL_Surface* surface, int x, int y) {
        for (auto _ : state) {
            SDL_Rect dst = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
            SDL_UpperBlit(surface, nullptr, screen, &dst);
            benchmark::ClobberMemory();
        }
        CountPixels(state, surface);
    }

    SDL_Surface* screen = nullptr;
    SDL_Surface* background = nullptr;
    SDL_Surface* sprite = nullptr;
};

}  // namespace

BENCHMARK_F(BlitFixture, BackgroundFastPath)(benchmark::State& state) {
    DrawRepeatedly(state, background, 0, 0);
}

BENCHMARK_F(BlitFixture, BackgroundSdl)(benchmark::State& state) {
    BlitBySdlRepeatedly(state, background, 0, 0);
}

BENCHMARK_F(BlitFixture, ScreenMemcpy)(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(screen->pitch) * screen->h;
    const std::vector<Uint8> picture(bytes, 0x5A);
    for (auto _ : state) {
        std::memcpy(screen->pixels, picture.data(), bytes);
        benchmark::ClobberMemory();
    }
    CountPixels(state, screen);
}

BENCHMARK_F(BlitFixture, SpriteFastPath)(benchmark::State& state) {
    DrawRepeatedly(state, sprite, 100, 100);
}

BENCHMARK_F(BlitFixture, SpriteSdl)(benchmark::State& state) {
    BlitBySdlRepeatedly(state, sprite, 100, 100);
}
