// Loading the game's resource list through ResourceManager (with its loading
// bar, one full-screen fill, one bar fill and one flip per entry) against
// loading and freeing the same files with raw SDL calls, and the loading bar
// alone, so that its share of the load can be told. Audio is switched on for
// these benchmarks: with it off, sounds and music are not loaded at all.
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "ResourceManager.h"

namespace {

const char* const GAME_LIST = "gameFilenames.txt";

const char* const IMAGES[] = {"gfx/background.jpg", "gfx/p1hurt0.bmp", "gfx/p1hurt1.bmp",
                              "gfx/p1hurt2.bmp",    "gfx/p1hurt3.bmp", "gfx/p2hurt0.bmp",
                              "gfx/p2hurt1.bmp",    "gfx/p2hurt2.bmp", "gfx/p2hurt3.bmp",
                              "gfx/bullet.bmp"};
const char* const SOUNDS[] = {"sfx/shooting.wav", "sfx/explosion.wav"};
const char* const MUSIC = "music/music.ogg";
const char* const FONT = "fonts/font.ttf";
const int FONT_SIZE = 20;  // "Big"

// Opens the audio device for as long as it lives (on SDL's dummy driver),
// and leaves audio disabled again afterwards, as the other benchmarks expect.
class AudioOn {
public:
    AudioOn() {
        const bench::MutedLog muted;
        bench::GameFramework()->SetAudioDisabled(false);
    }
    ~AudioOn() { bench::GameFramework()->SetAudioDisabled(true); }
    AudioOn(const AudioOn&) = delete;
    AudioOn& operator=(const AudioOn&) = delete;
};

void LoadGameListEngine(benchmark::State& state) {
    const bench::InDataDirectory data;
    const AudioOn audio;
    const bench::MutedLog muted;
    for (auto _ : state) {
        const ResourceManager manager(GAME_LIST);
        benchmark::DoNotOptimize(&manager);
    }
}
BENCHMARK(LoadGameListEngine)->Unit(benchmark::kMillisecond);

void LoadGameListRaw(benchmark::State& state) {
    const bench::InDataDirectory data;
    const AudioOn audio;
    SDL_Surface* screen = bench::GameFramework()->GetScreen();
    const Uint32 key = SDL_MapRGB(screen->format, 255, 0, 255);
    const int imageCount = sizeof(IMAGES) / sizeof(IMAGES[0]);
    SDL_Surface* images[imageCount];
    Mix_Chunk* sounds[2];
    for (auto _ : state) {
        for (int i = 0; i < imageCount; ++i) {
            SDL_Surface* loaded = IMG_Load(IMAGES[i]);
            images[i] = SDL_DisplayFormat(loaded);
            SDL_FreeSurface(loaded);
            SDL_SetColorKey(images[i], SDL_SRCCOLORKEY, key);
        }
        for (int i = 0; i < 2; ++i) {
            sounds[i] = Mix_LoadWAV_RW(SDL_RWFromFile(SOUNDS[i], "rb"), 1);
        }
        Mix_Music* music = Mix_LoadMUS(MUSIC);
        TTF_Font* font = TTF_OpenFont(FONT, FONT_SIZE);
        benchmark::DoNotOptimize(font);

        Mix_FreeMusic(music);
        for (Mix_Chunk* sound : sounds) {
            Mix_FreeChunk(sound);
        }
        for (SDL_Surface* image : images) {
            SDL_FreeSurface(image);
        }
        TTF_CloseFont(font);
    }
}
BENCHMARK(LoadGameListRaw)->Unit(benchmark::kMillisecond);

// One step of the bar; the game's list draws it once per entry (14 times).
void LoadingBar(benchmark::State& state) {
    const bench::InDataDirectory data;
    const bench::MutedLog muted;
    const ResourceManager manager("splashFilenames.txt");
    for (auto _ : state) {
        manager.DrawLoadingBar(50);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LoadingBar)->Unit(benchmark::kMicrosecond);

}  // namespace
