#include "Game.h"

#include <cstdio>
#include <string>

#include "Framework.h"
#include "NetSession.h"
#include "PadControls.h"
#include "Replay.h"
#include "ReplayRecorder.h"
#include "StateHash.h"

namespace {

// Top of the score bar; the players' bottom limit matches it.
const int SCORE_BAR_Y = 570;

// Each player's keys in the order of StepInput::Key: left, right, up, down, fire.
const SDLKey PLAYER_KEYS[StepInput::PLAYERS][StepInput::KEYS_PER_PLAYER] = {
    {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_RCTRL},
    {SDLK_a, SDLK_d, SDLK_w, SDLK_s, SDLK_LCTRL},
};

std::string Count(Uint64 steps) {
    return std::to_string(static_cast<unsigned long long>(steps));
}

}  // namespace

Game::Game()
    : players{nullptr, nullptr},
      roundOver(false),
      replay(nullptr),
      recorder(nullptr),
      stepDue(false),
      stepsPlayed(0),
      replayEnded(false),
      net(nullptr),
      port(0),
      ownKeys(0),
      finishedSteps(0),
      finishedRoundOver(false),
      netEndHandled(false),
      netStartLogged(false),
      netEndLogged(false) {}

void Game::SetReplay(Replay* replay) {
    this->replay = replay;
}

void Game::SetRecorder(ReplayRecorder* recorder) {
    this->recorder = recorder;
}

StepInput Game::ReadKeyboard() {
    StepInput input;
    for (int player = 0; player < StepInput::PLAYERS; ++player) {
        for (int key = 0; key < StepInput::KEYS_PER_PLAYER; ++key) {
            input.SetDown(player, static_cast<StepInput::Key>(key),
                          framework->KeyIsPressed(PLAYER_KEYS[player][key], false));
        }
    }
    input.SetEnterDown(framework->KeyIsPressed(SDLK_RETURN, false));
    return input;
}

StepInput Game::ReadPlayers() {
    StepInput input = ReadKeyboard();
    PadControls::AddTo(framework->GetJoysticks(), &input);
    return input;
}

Game::~Game() {
    for (Player* player : players) {
        delete player;
    }
}

void Game::Init() {
    InitResMngr("gameFilenames.txt");

    SDL_Surface* hurtImages[2][4];
    for (int player = 0; player < 2; ++player) {
        for (int damage = 0; damage < 4; ++damage) {
            hurtImages[player][damage] =
                IMG("p" + std::to_string(player + 1) + "hurt" + std::to_string(damage));
        }
    }

    for (int i = 0; i < 2; ++i) {
        // Looked up one by one, so that with several names missing the first
        // of them is the one reported.
        SDL_Surface* bullet = IMG("bullet");
        Mix_Chunk* shooting = SND("shooting");
        Mix_Chunk* explosion = SND("explosion");
        players[i] = new Player(hurtImages[i], bullet, shooting, explosion,
                                i == 0 ? Player::RIGHT : Player::LEFT);
    }

    players[0]->SetPos(10, 10);
    players[1]->SetPos(framework->GetScreenW() - hurtImages[1][0]->w - 10, 10);

    framework->PlayMusic(MUS("music"), true);
    roundOver = false;
    stepDue = false;
    lastInput = StepInput();
    stepsPlayed = 0;
    replayEnded = false;
    finishedSteps = 0;
    finishedRoundOver = false;
    netEndHandled = false;
    netStartLogged = false;
    netEndLogged = false;
    if (net != nullptr) {
        if (joinHost.empty()) {
            if (net->Host(port, framework->GetTicks())) {
                framework->Output("Hosting a network game on UDP port " + Count(port) + "!");
            }
        } else {
            framework->Output("Joining the network game at " + joinHost + ":" + Count(port) + "!");
            net->Join(joinHost, port, framework->GetTicks());
        }
        LogNetworkPhase();
    }

    if (replay != nullptr) {
        framework->Output("Replaying " + replay->GetFileName() + ": " +
                          Count(replay->GetStepCount()) + " steps!");
        if (replay->GetGameVersion() != framework->GetVersion()) {
            framework->Output("Warning: " + replay->GetFileName() + " was recorded by version " +
                              replay->GetGameVersion() + " of the game, this is version " +
                              framework->GetVersion() + ": the match may play out differently!");
        }
    }
}

void Game::Quit() {
    if (net != nullptr) {
        framework->Output("Network match: " + Count(net->GetFinalSteps()) +
                          " steps played on both sides, " + Count(net->GetMalformedPackets()) +
                          " malformed packets dropped!");
    }
    if (recorder != nullptr) {
        framework->Output("Recorded " + Count(recorder->GetStepCount()) + " steps to " +
                          recorder->GetFileName() + "!");
    }
    framework->HaltMusic();
    for (Player*& player : players) {
        delete player;
        player = nullptr;
    }
    ReleaseResMngr();
}

void Game::Input() {
    if (framework->KeyIsPressed(SDLK_ESCAPE, true)) {
        SetDone(true);
    }
    if (framework->KeyIsPressed(SDLK_F1, true)) {
        framework->MakeScreenshot("screenshot");
        // Tells which step of a recorded match the picture shows.
        if (replay != nullptr || recorder != nullptr || net != nullptr) {
            framework->Output("Screenshot after " + Count(stepsPlayed) + " steps!");
        }
    }
    if (framework->KeyIsPressed(SDLK_F2, true)) {
        framework->ToggleFullscreen();
    }
    if (framework->KeyIsPressed(SDLK_F3, true)) {
        framework->IncGamma(1.0f);
    }
    if (framework->KeyIsPressed(SDLK_F4, true)) {
        framework->DecGamma(1.0f);
    }
    if (framework->KeyIsPressed(SDLK_F5, true)) {
        framework->ToggleAudioDisabled();
    }
    if (net != nullptr) {
        InputNetwork();
        return;
    }

    if (replay == nullptr) {
        stepInput = ReadPlayers();
        stepDue = true;
        return;
    }
    stepDue = replay->NextStep(&stepInput);
    if (!stepDue && !replayEnded) {
        framework->Output("Replay finished after " + Count(stepsPlayed) + " steps!");
        replayEnded = true;
    }
}

void Game::Update() {
    if (net != nullptr) {
        UpdateNetwork();
        return;
    }
    if (!stepDue) {
        return;
    }
    std::string error;
    // Written before the step is played, so that a step that crashes the
    // game is in the file.
    if (recorder != nullptr && !recorder->Write(stepInput, &error)) {
        framework->Output("Warning: " + error);
        recorder = nullptr;
    }
    Step(stepInput, lastInput);
    lastInput = stepInput;
    ++stepsPlayed;
    stepDue = false;
}

void Game::Step(const StepInput& input, const StepInput& previous) {
    if (!roundOver) {
        players[0]->Input(input.ForPlayer(0, previous));
        players[1]->Input(input.ForPlayer(1, previous));
    } else if (input.IsEnterPressed(previous)) {
        RestartRound();
    }
    if (roundOver) {
        return;
    }
    // Both players are always handled: the round ends at the check of the
    // player whose own bullets were just handled, so a hit on player 1 by
    // player 2 gives one more frame of play, and both may end up dead.
    for (int i = 0; i < 2; ++i) {
        Player* shooter = players[i];
        Player* target = players[1 - i];
        shooter->UpdateBullets();
        if (shooter->BulletCollWithPlayer(target)) {
            target->Hit();
        }
        if (shooter->IsDead()) {
            roundOver = true;
        }
    }
}

void Game::Draw() {
    static SDL_Rect rect = {0, SCORE_BAR_Y, 800, 50};
    static char scoreMsg[_MAX_STR_LENGTH];

    framework->Draw(IMG("background"), 0, 0);
    players[0]->Draw();
    players[1]->Draw();

    framework->FillRect(&rect, Color::black);
    std::snprintf(scoreMsg, sizeof(scoreMsg), "Score: %d", players[0]->GetScore());
    framework->DrawTextA(scoreMsg, 10, 568, FONT("font"), Color::white, true);
    std::snprintf(scoreMsg, sizeof(scoreMsg), "Score: %d", players[1]->GetScore());
    framework->DrawTextA(scoreMsg, 420, 568, FONT("font"), Color::white, true);

    if (roundOver) {
        framework->DrawShadowedText("Press Enter to start a new round!", 270, 300, FONT("font"),
                                    Color::yellow, true);
        const std::string winner =
            std::string("Player ") + (players[0]->IsDead() ? "2" : "1") + " has won this round.";
        framework->DrawShadowedText(winner, 270, 250, FONT("font"), Color::red, true);
    }
    if (net != nullptr) {
        DrawNetworkMessage();
    }
}

Uint64 Game::GetStateHash() const {
    StateHash hash;
    hash.AddBool(roundOver);
    players[0]->AddToHash(hash);
    players[1]->AddToHash(hash);
    return hash.Get();
}

void Game::RestartRound() {
    players[0]->Reset();
    players[1]->Reset();
    roundOver = false;
}
