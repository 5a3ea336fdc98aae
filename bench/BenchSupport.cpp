/*
 * Holds the one framework the benchmarks share, made by the first GameFramework call and kept
 * until ShutDownFramework, and objects that change process-wide state (std::cout's buffer, the
 * tick source, the working directory) for as long as they live. MakeScreenFormatSurface goes
 * through GameFramework, so it may be the call that creates the framework. The manual time is a
 * single variable here, so two ManualClock objects alive together would share it.
 */
#include "BenchSupport.h"

#include <filesystem>
#include <iostream>

namespace bench {

namespace {

Framework* instance = nullptr;
Uint32 manualNow = 0;

Uint32 ManualTicks() {
    return manualNow;
}

}  // namespace

// The sink is declared before previous, so its buffer already exists when std::cout is switched to
// it.
MutedLog::MutedLog() : previous(std::cout.rdbuf(sink.rdbuf())) {}

MutedLog::~MutedLog() {
    std::cout.rdbuf(previous);
}

Framework* GameFramework() {
    if (instance == nullptr) {
        FrameworkSettings settings;
        settings.scrW = SCREEN_W;
        settings.scrH = SCREEN_H;
        settings.scrBpp = 32;
        settings.fullscreen = false;
        settings.audioDisabled = true;
        const MutedLog muted;
        instance = new Framework(&settings);
    }
    return instance;
}

void ShutDownFramework() {
    const MutedLog muted;
    delete instance;
    instance = nullptr;
}

SDL_Surface* MakeScreenFormatSurface(int w, int h) {
    const SDL_PixelFormat* format = GameFramework()->GetScreen()->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, format->BitsPerPixel, format->Rmask,
                                format->Gmask, format->Bmask, format->Amask);
}

ManualClock::ManualClock(Uint32 start) {
    manualNow = start;
    Framework::SetTickSource(ManualTicks);
}

ManualClock::~ManualClock() {
    Framework::SetTickSource(nullptr);
}

void ManualClock::Advance(Uint32 ms) {
    manualNow += ms;
}

Uint32 ManualClock::Now() const {
    return manualNow;
}

InDataDirectory::InDataDirectory() : entered(false) {
    namespace fs = std::filesystem;
    std::error_code failed;
    previous = fs::current_path(failed).string();
    // These overloads report through the error code instead of throwing; after either failure
    // entered stays false and the destructor leaves the directory alone.
    if (!failed) {
        fs::current_path(QUELLOR_DATA_DIR, failed);
        entered = !failed;
    }
}

InDataDirectory::~InDataDirectory() {
    std::error_code failed;
    // The comma operator changes the directory first, then tests the error code that call has just
    // set.
    if (entered && (std::filesystem::current_path(previous, failed), failed)) {
        std::cerr << "Can't return to " << previous << std::endl;
    }
}

void SetKey(SDLKey key, bool down) {
    int numKeys = 0;
    Uint8* keys = SDL_GetKeyState(&numKeys);
    if (key < numKeys) {
        keys[key] = down ? 1 : 0;
    }
}

}  // namespace bench
