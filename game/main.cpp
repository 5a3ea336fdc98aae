// Program entry: reads the command line, configures the engine for Quellor,
// runs the title screen and the game (or the game alone for a replay), and
// shuts the engine down. Fatal errors end the process from inside
// Framework::Error with status 1; a wrong command line ends it with status 2.
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "ComputerInput.h"
#include "ComputerPlayer.h"
#include "Framework.h"
#include "Game.h"
#include "LocalInput.h"
#include "NetSession.h"
#include "NetworkInput.h"
#include "NetworkTexts.h"
#include "Options.h"
#include "Recording.h"
#include "Replay.h"
#include "ReplayInput.h"
#include "ReplayRecorder.h"
#include "TitleScreen.h"
#include "WatchInput.h"

int main(int argc, char* argv[]) {
    Framework::SetUpLog("Quellor");
    // Started on Windows, the game moves into data/ beside quellor.exe; on
    // Linux its launcher has moved it there already.
    const std::string startedIn = Framework::EnterDataFolder("data");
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
    options.ResolveFilesFrom(startDir != nullptr ? startDir : startedIn);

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
    if (recording && options.computer &&
        !recorder.SetSecondPlayer(ComputerPlayer::GetPlayerName(options.computerLevel), &error)) {
        Framework::FatalError(error);
    }

    FrameworkSettings* settings = new FrameworkSettings();
    settings->caption = "Quellor";
    settings->version = QUELLOR_VERSION;
    settings->scrW = 800;
    settings->scrH = 600;
    settings->icon = "gfx/icon.bmp";
    // An installed game's folder may not be the player's to write: its
    // screenshots go to his pictures. Run from a build, as on Linux, they
    // land in the working directory.
    if (!startedIn.empty()) {
        settings->filesFolder = Framework::PlayerFilesFolder("Quellor");
    }
    options.ApplyTo(settings);

    new Framework(settings);
    // The game screen's one input source; the session outlives the screen,
    // which the framework deletes.
    std::unique_ptr<NetSession> session;
    std::unique_ptr<InputSource> source;
    const bool watching = !options.watchCode.empty();
    const bool twoAtTheKeyboard = !replaying && !options.computer && !options.hosting &&
                                  !options.joining && !options.online && !watching;
    // --join without an address: the game is picked from those found on the
    // local network, on the title screen.
    const bool pickFromLan = options.joining && options.joinHost.empty();
    if (replaying) {
        source.reset(new ReplayInput(&replay));
    } else if (watching) {
        source.reset(new WatchInput(options.serverHost, static_cast<Uint16>(options.serverPort),
                                    options.watchCode));
    } else if (!twoAtTheKeyboard && !options.computer && !pickFromLan) {
        session.reset(
            new NetSession(NetworkInput::MakeConfig(framework->GetStepClock().GetStepLength())));
        if (options.online) {
            const NetworkInput::Room room = {
                options.serverHost, static_cast<Uint16>(options.serverPort), options.roomCode};
            source.reset(new NetworkInput(session.get(), room));
        } else {
            source.reset(new NetworkInput(session.get(), options.joinHost,
                                          static_cast<Uint16>(options.port)));
        }
    } else if (options.computer) {
        source.reset(new ComputerInput(options.computerLevel));
    } else {
        // Also what a game to be picked from the local network starts with:
        // the title screen sets the network source once one is picked.
        source.reset(new LocalInput());
    }
    Recording recordingObserver(&recorder);
    Game* game = new Game(source.get());
    if (recording) {
        game->AddObserver(&recordingObserver);
    }
    // Two players at one keyboard may instead choose, on the title screen, a
    // match against the computer at its default level.
    std::unique_ptr<InputSource> playingAlone;
    std::function<void()> playAlone;
    if (twoAtTheKeyboard) {
        playAlone = [&]() {
            const ComputerPlayer::Level level = ComputerPlayer::NORMAL;
            playingAlone.reset(new ComputerInput(level));
            game->SetSource(playingAlone.get());
            std::string failure;
            // A failed write ends the recording at its first step, with a warning.
            if (recording) {
                recorder.SetSecondPlayer(ComputerPlayer::GetPlayerName(level), &failure);
            }
        };
    }
    // A network match chosen on the title screen: a game on the local
    // network, or a room on the match server (--server, or the one built in).
    std::unique_ptr<InputSource> playingOnline;
    auto playNetwork = [&](const OnlineMenu::Choice& choice) {
        session.reset(
            new NetSession(NetworkInput::MakeConfig(framework->GetStepClock().GetStepLength())));
        if (choice.what == OnlineMenu::Choice::JOIN_GAME) {
            playingOnline.reset(new NetworkInput(session.get(), choice.host, choice.port));
        } else {
            const NetworkInput::Room room = {
                options.serverHost, static_cast<Uint16>(options.serverPort),
                choice.what == OnlineMenu::Choice::JOIN_ROOM ? choice.code : std::string()};
            playingOnline.reset(new NetworkInput(session.get(), room));
        }
        game->SetSource(playingOnline.get());
    };
    if (!replaying) {
        TitleScreen* title = new TitleScreen("splashFilenames.txt", "splash", "font", playAlone);
        if (pickFromLan) {
            title->StartWithLanList(playNetwork);
        } else if (twoAtTheKeyboard && NetSession::IsAvailable()) {
            title->OfferNetwork(playNetwork, !options.serverHost.empty());
        } else if (twoAtTheKeyboard && NetSession::AreRoomsAvailable() &&
                   !options.serverHost.empty()) {
            // The browser: rooms on the server the page names, no local network.
            title->OfferNetwork(playNetwork, true, false);
        } else if (watching) {
            title->SetNote("Watching room " + options.watchCode);
        } else if (options.hosting || options.joining || options.online) {
            const bool first = options.hosting || (options.online && options.roomCode.empty());
            title->SetNote(OwnPlayerText(first ? 0 : 1));
        }
        framework->AddState(title);
    }
    framework->AddState(game);
    framework->Run();

    if (framework != nullptr) {
        delete framework;
    }
    delete settings;
    return 0;
}
