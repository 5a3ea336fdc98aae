/*
 * Defines SDL_Flip in the test binary, so that each flip runs the active recorder's probe on the
 * screen before SDL's own function is called. A recorder registers itself in a file-wide pointer
 * while it lives; flips made without one pass through unrecorded.
 */
#include "FlipRecorder.h"

#include <cstdlib>

#include "FrameworkSettings.h"
#include "ScreenPixels.h"
#include "SystemCalls.h"

namespace test {

namespace {
FlipRecorder* active = nullptr;
}  // namespace

FlipRecorder::FlipRecorder(Probe probe) : probe(probe) {
    if (active != nullptr) {
        // A second recorder would take over the first one's flips, and its destructor would clear
        // the pointer for both.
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

int LoadingBarWidth(SDL_Surface* screen) {
    const Uint32 white = PixelOf(screen, Color::white);
    const Uint32 black = PixelOf(screen, Color::black);
    const std::vector<Uint32> pixels = PixelsOf(screen);
    const int w = screen->w;
    const int barTop = screen->h - 10;
    const size_t bottomRow = static_cast<size_t>(screen->h - 1) * w;
    int width = 0;
    // The bottom row only proposes a width; the loops below check it against every pixel. On an
    // 800x600 screen, width 200 requires white at x 0 to 199 in rows 590 to 599 and black
    // elsewhere.
    while (width < w && pixels[bottomRow + width] == white) {
        ++width;
    }
    for (int y = 0; y < screen->h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inBar = y >= barTop && x < width;
            if (pixels[static_cast<size_t>(y) * w + x] != (inBar ? white : black)) {
                return -1;
            }
        }
    }
    return width;
}

}  // namespace test

// Stands in for SDL's own SDL_Flip in the test binary: the framework's calls
// bind here, are shown to the recorder and then go on to SDL.
extern "C" int SDL_Flip(SDL_Surface* screen) {
    using FlipFunction = int (*)(SDL_Surface*);
    // Looked up at the first flip and kept for the later ones.
    static FlipFunction real = reinterpret_cast<FlipFunction>(test::SdlFunction("SDL_Flip"));
    test::FlipRecorder::Record(screen);
    return real(screen);
}
