// A tiny program for the end-to-end dialog test: starts a framework on SDL's
// dummy drivers and ends it through Error, so that the real error box of the
// platform shows (or, with no display, the message goes to standard error).
#include <cstdlib>

#include "Framework.h"

// Usage: e2e-fatal-error MESSAGE
int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    FrameworkSettings settings;
    settings.fullscreen = false;
    settings.audioDisabled = true;
    new Framework(&settings);
    framework->Error(argv[1]);
}
