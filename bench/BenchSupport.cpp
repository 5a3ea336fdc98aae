#include "BenchSupport.h"

#include <iostream>
#include <sstream>

namespace bench {

namespace {

Framework* instance = nullptr;

// Sends the framework's log nowhere while it lives.
class MutedLog {
public:
    MutedLog() : previous(std::cout.rdbuf(sink.rdbuf())) {}
    ~MutedLog() { std::cout.rdbuf(previous); }
    MutedLog(const MutedLog&) = delete;
    MutedLog& operator=(const MutedLog&) = delete;

private:
    std::ostringstream sink;
    std::streambuf* previous;
};

}  // namespace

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

}  // namespace bench
