#include "Game.h"

#include <cstdio>
#include <string>

#include "Framework.h"

namespace {

// Top of the score bar; the players' bottom limit matches it.
const int SCORE_BAR_Y = 570;

const int PLAYER1_KEYS[5] = {SDLK_LEFT, SDLK_RIGHT, SDLK_UP, SDLK_DOWN, SDLK_RCTRL};
const int PLAYER2_KEYS[5] = {SDLK_a, SDLK_d, SDLK_w, SDLK_s, SDLK_LCTRL};

}  // namespace

Game::Game() : players{nullptr, nullptr}, roundOver(false) {}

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

    int controlKeys[2][5];
    for (int i = 0; i < 5; ++i) {
        controlKeys[0][i] = PLAYER1_KEYS[i];
        controlKeys[1][i] = PLAYER2_KEYS[i];
    }

    for (int i = 0; i < 2; ++i) {
        // Looked up one by one, so that with several names missing the first
        // of them is the one reported.
        SDL_Surface* bullet = IMG("bullet");
        Mix_Chunk* shooting = SND("shooting");
        Mix_Chunk* explosion = SND("explosion");
        players[i] = new Player(hurtImages[i], bullet, shooting, explosion, controlKeys[i],
                                i == 0 ? Player::RIGHT : Player::LEFT);
    }

    players[0]->SetPos(10, 10);
    players[1]->SetPos(framework->GetScreenW() - hurtImages[1][0]->w - 10, 10);

    framework->PlayMusic(MUS("music"), true);
    roundOver = false;
}

void Game::Quit() {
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

    if (!roundOver) {
        players[0]->Input();
        players[1]->Input();
    } else if (framework->KeyIsPressed(SDLK_RETURN, true)) {
        RestartRound();
    }
}

void Game::Update() {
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
}

void Game::RestartRound() {
    players[0]->Reset();
    players[1]->Reset();
    roundOver = false;
}
