// Program entry: configures the engine for Quellor, runs the splash screen
// and the game, and shuts the engine down. Fatal errors end the process from
// inside Framework::Error with status 1.
#include "Framework.h"
#include "Game.h"
#include "Splash.h"

int main(int /*argc*/, char* /*argv*/[]) {
    FrameworkSettings* settings = new FrameworkSettings();
    settings->caption = "Quellor";
    settings->version = "1.2";
    settings->scrW = 800;
    settings->scrH = 600;
    settings->fullscreen = false;

    new Framework(settings);
    framework->AddState(new Splash("splashFilenames.txt", "splash", "font"));
    framework->AddState(new Game());
    framework->Run();

    if (framework != nullptr) {
        delete framework;
    }
    delete settings;
    return 0;
}
