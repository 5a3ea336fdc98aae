// Program entry: reads the command line, configures the engine for Quellor,
// runs the splash screen and the game (or the game alone for a replay), and
// shuts the engine down. Fatal errors end the process from inside
// Framework::Error with status 1; a wrong command line ends it with status 2.
#include <cstdlib>
#include <iostream>
#include <string>

#include "Framework.h"
#include "Game.h"
#include "NetSession.h"
#include "NetworkPort.h"
#include "Options.h"
#include "Replay.h"
#include "ReplayRecorder.h"
#include "Splash.h"

int main(int argc, char* argv[]) {
    Options options;
    std::string error;
    if (!options.Parse(argc, argv, &error)) {
        std::cerr << "quellor: " << error << "\n" << Options::Usage();
        return 2;
    }
    if (options.help) {
        std::cout << Options::Help();
        return 0;
    }
    if (options.version) {
        std::cout << "Quellor " << QUELLOR_VERSION << "\n";
        return 0;
    }
    // The launcher runs the game in the player's own folder; file names on
    // its command line mean the folder it was started from.
    const char* startDir = std::getenv("QUELLOR_START_DIR");
    options.ResolveFilesFrom(startDir != nullptr ? startDir : "");

    // Both files are dealt with before the window opens, so that a bad one
    // ends the program at once, as bad game data does.
    Replay replay;
    const bool replaying = !options.replayFile.empty();
    if (replaying && !replay.Load(options.replayFile, &error)) {
        Framework::FatalError(error);
    }
    ReplayRecorder recorder;
    const bool recording = !options.recordFile.empty();
    if (recording && !recorder.Open(options.recordFile, QUELLOR_VERSION, &error)) {
        Framework::FatalError(error);
    }

    NetSession::Config netConfig;
    netConfig.protocol = NETWORK_PROTOCOL;
    netConfig.gameVersion = QUELLOR_VERSION;
    netConfig.inputMask = StepInput::SIDE_BITS;
    // The engine's step: 25 a second.
    netConfig.stepLength = 1000 / 25;
    NetSession session(netConfig);
    const bool networked = options.hosting || !options.joinHost.empty();

    FrameworkSettings* settings = new FrameworkSettings();
    settings->caption = "Quellor";
    settings->version = QUELLOR_VERSION;
    settings->scrW = 800;
    settings->scrH = 600;
    settings->icon = "gfx/icon.bmp";
    options.ApplyTo(settings);

    new Framework(settings);
    if (!replaying) {
        framework->AddState(new Splash("splashFilenames.txt", "splash", "font"));
    }
    Game* game = new Game();
    game->SetReplay(replaying ? &replay : nullptr);
    game->SetRecorder(recording ? &recorder : nullptr);
    if (networked) {
        game->SetNetwork(&session, options.joinHost, static_cast<Uint16>(options.port));
    }
    framework->AddState(game);
    framework->Run();

    if (framework != nullptr) {
        delete framework;
    }
    delete settings;
    return 0;
}
