// A tiny program for the end-to-end dialog tests, in two forms:
//
// - e2e-fatal-error MESSAGE: starts a framework on SDL's dummy drivers and
//   ends it through Error at once, so that the real error box of the
//   platform shows (or, with no display, the message goes to standard error).
// - e2e-fatal-error --on-space MESSAGE: the engine on its default settings
//   (full screen, pointer hidden) on the real display runs one screen, which
//   raises the error as soon as Space goes down; the key is still down when
//   the box opens. The caption is "Framework - Build: ...".
#include <cstdlib>
#include <cstring>
#include <string>

#include "BareState.h"
#include "Framework.h"

namespace {

class FailOnSpace : public test::BareState {
public:
    explicit FailOnSpace(std::string message) : message(std::move(message)) {}

    void Input() override {
        if (framework->KeyIsPressed(SDLK_SPACE, false)) {
            framework->Error(message);
        }
    }
    void Draw() override {
        SDL_Color grey = {96, 96, 96, 0};
        framework->FillRect(nullptr, grey);
    }

private:
    std::string message;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--on-space") == 0) {
        new Framework(nullptr);
        framework->AddState(new FailOnSpace(argv[2]));
        framework->Run();
        delete framework;
        return 0;
    }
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
