// Lantern: a small game on the Quellor engine, to be read in one sitting.
// One screen, Meadow: the arrow keys carry a lantern over a night meadow
// where a moth flutters; Space rings a chime, F1 saves a screenshot and
// Escape ends the game.
//
// The engine reads the resource lists and media from the working directory,
// so Lantern runs from its data folder. `--steps N` ends it by itself after
// N steps of 40 ms, for scripted runs (the tests run it headless that way).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Framework.h"
#include "Meadow.h"

namespace {

// The number after --steps, or 0 when it is not a whole number from 1 up.
Uint32 ParseSteps(const char* text) {
    char* end = nullptr;
    const long steps = std::strtol(text, &end, 10);
    return (end != text && *end == '\0' && steps >= 1 && steps <= 1000000)
               ? static_cast<Uint32>(steps)
               : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    Uint32 steps = 0;
    if (argc == 3 && std::strcmp(argv[1], "--steps") == 0) {
        steps = ParseSteps(argv[2]);
    }
    if (argc != 1 && steps == 0) {
        std::fprintf(stderr, "usage: %s [--steps N]\n", argv[0]);
        return 2;
    }

    // The engine's defaults (640 x 480, 32 bits, sound on) with a window
    // rather than full screen. The framework copies the settings.
    FrameworkSettings settings;
    settings.caption = "Lantern";
    settings.version = LANTERN_VERSION;
    settings.fullscreen = false;

    // The constructor opens the window and the audio and sets the global
    // `framework`; any failure there ends the program with the error box.
    new Framework(&settings);
    // The framework owns the screens it is given and deletes them at the end.
    framework->AddState(new Meadow(steps));
    // Returns once the last screen is done: Escape, the window closed, a quit
    // signal (Ctrl+C) or the step limit. A fatal error never returns here.
    framework->Run();
    delete framework;
    return 0;
}
