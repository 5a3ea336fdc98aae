#include "FlipRecorder.h"

#include <dlfcn.h>

#include <cstdlib>

#include "FrameworkSettings.h"

namespace test {

namespace {
FlipRecorder* active = nullptr;
}  // namespace

FlipRecorder::FlipRecorder(Probe probe) : probe(probe) {
    if (active != nullptr) {
        std::abort();
    }
    active = this;
}

FlipRecorder::~FlipRecorder() {
    active = nullptr;
}

void FlipRecorder::Record(SDL_Surface* screen) {
    if (active != nullptr) {
        active->values.push_back(active->probe(screen));
    }
}

Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
    SDL_LockSurface(surface);
    const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    const Uint32 value = reinterpret_cast<const Uint32*>(row)[x];
    SDL_UnlockSurface(surface);
    return value;
}

Uint32 PixelOf(SDL_Surface* surface, SDL_Color color) {
    return SDL_MapRGB(surface->format, color.r, color.g, color.b);
}

int LoadingBarWidth(SDL_Surface* screen) {
    const Uint32 white = PixelOf(screen, Color::white);
    const Uint32 black = PixelOf(screen, Color::black);
    const int barTop = screen->h - 10;
    SDL_LockSurface(screen);
    const Uint8* pixels = static_cast<const Uint8*>(screen->pixels);
    const Uint32* bottom =
        reinterpret_cast<const Uint32*>(pixels + (screen->h - 1) * screen->pitch);
    int width = 0;
    while (width < screen->w && bottom[width] == white) {
        ++width;
    }
    int result = width;
    for (int y = 0; y < screen->h && result >= 0; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(pixels + y * screen->pitch);
        for (int x = 0; x < screen->w; ++x) {
            const bool inBar = y >= barTop && x < width;
            if (row[x] != (inBar ? white : black)) {
                result = -1;
                break;
            }
        }
    }
    SDL_UnlockSurface(screen);
    return result;
}

}  // namespace test

// Stands in for SDL's own SDL_Flip in the test binary: the framework's calls
// bind here, are shown to the recorder and then go on to SDL.
extern "C" int SDL_Flip(SDL_Surface* screen) {
    using FlipFunction = int (*)(SDL_Surface*);
    static FlipFunction real = reinterpret_cast<FlipFunction>(dlsym(RTLD_NEXT, "SDL_Flip"));
    test::FlipRecorder::Record(screen);
    return real(screen);
}
