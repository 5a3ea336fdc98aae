#include "BenchSupport.h"

#include <unistd.h>

#include <climits>
#include <iostream>

namespace bench {

namespace {

Framework* instance = nullptr;
Uint32 manualNow = 0;

Uint32 ManualTicks() {
    return manualNow;
}

}  // namespace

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
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) != nullptr) {
        previous = cwd;
        entered = chdir(QUELLOR_DATA_DIR) == 0;
    }
}

InDataDirectory::~InDataDirectory() {
    if (entered && chdir(previous.c_str()) != 0) {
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
