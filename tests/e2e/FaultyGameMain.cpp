// The game screen with one fault added, for the end-to-end test of a fatal
// error in the middle of a round: while X is held, the screen looks up a
// picture that the game's resource list does not have ("missing"), as a
// screen that looks its media up late would. Everything else is the real
// game screen on the game's own settings (a window; F2 for full screen), run
// in a copy of data/ without the splash screen.
#include "Framework.h"
#include "Game.h"

namespace {

class GameWithLateLookup : public Game {
public:
    void Input() override {
        Game::Input();
        if (framework->KeyIsPressed(SDLK_x, false)) {
            IMG("missing");
        }
    }
};

}  // namespace

int main() {
    FrameworkSettings settings;
    settings.caption = "Quellor";
    settings.version = "1.2";
    settings.scrW = 800;
    settings.scrH = 600;
    settings.fullscreen = false;

    new Framework(&settings);
    framework->AddState(new GameWithLateLookup());
    framework->Run();
    delete framework;
    return 0;
}
