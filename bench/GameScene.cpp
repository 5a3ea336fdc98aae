/*
 * Plays a real Game through scripted key presses, works out by arithmetic the scene each script
 * ends in, and draws such a scene with SDL calls. The Play functions drive ScriptedGame, which
 * turns held keys into a StepInput, steps the match and moves the framework's step clock on. They
 * fill the SceneView from the layout constants instead of asking the game, so a view is a
 * prediction that can be checked against the game's own drawing. It fits a game fresh from its
 * constructor, with both players at the top and no score. RawScene then fetches its media from
 * that game by the names in the view.
 */
#include "GameScene.h"

#include <cstdio>
#include <cstring>

namespace bench {

namespace {

const int BULLET_STEP = 6;
const int PLAYER1_X = 10;
// With the 800-pixel screen this is 742, which puts the muzzles at x = 58 and x = 727; BOTTOM_Y is
// 506.
const int PLAYER2_X = SCREEN_W - PLAYER_W - 10;
const int TOP_Y = 10;
const int BOTTOM_Y = 570 - PLAYER_H;
const int PLAYER1_MUZZLE_X = PLAYER1_X + PLAYER_W;
const int PLAYER2_MUZZLE_X = PLAYER2_X - BULLET_SIZE;

// A bullet fired in a step and moved `moves` times since (the step it was
// fired in included), with one frame change in every step after that one.
BulletView Flown(int muzzleX, int direction, int y, int moves) {
    // For player 1, one move gives x = 58 + 6 = 64 and frame 0; nine moves give x = 112 and frame
    // 8 % 8 = 0 again.
    return BulletView{muzzleX + direction * BULLET_STEP * moves, y, (moves - 1) % BULLET_FRAMES};
}

}  // namespace

// The data member is declared before game, so the working directory is already data/ when the Game
// is made; on destruction it is restored only after the game is deleted.
ScriptedGame::ScriptedGame() : game(new Game()) {
    const MutedLog muted;
    game->Init();
}

ScriptedGame::~ScriptedGame() {
    const MutedLog muted;
    game->Quit();
    delete game;
}

void ScriptedGame::Step(std::initializer_list<SDLKey> held) {
    for (SDLKey key : held) {
        SetKey(key, true);
    }
    // The keyboard is read while the keys are down. They go up again before the match steps, so no
    // scripted key is left pressed for a later step.
    const StepInput input = LocalInput::ReadKeyboard();
    for (SDLKey key : held) {
        SetKey(key, false);
    }
    game->GetPlay().GetMatch().Step(input, StepInput());
    SkipSteps(1);
}

void ScriptedGame::SkipSteps(Uint32 steps) {
    StepClock& clock = GameFramework()->GetStepClock();
    clock.SetStep(clock.GetStep() + steps);
}

namespace {

void SendPlayer2Down(ScriptedGame& scripted) {
    // The way down is 506 - 10 = 496 pixels, 124 steps at 4 pixels each; the five extra steps
    // press against the bottom limit.
    for (int step = 0; step < (BOTTOM_Y - TOP_Y) / 4 + 5; ++step) {
        scripted.Step({SDLK_s});
    }
}

SceneView RunningView() {
    return SceneView{
        {"p1hurt0", "p2hurt0"}, {PLAYER1_X, PLAYER2_X}, {TOP_Y, BOTTOM_Y}, {}, {0, 0}, false};
}

// A bullet is removed in the step after the one in which it reached the edge.
int MovesToEdge() {
    // Rounds up: (800 - 15 - 58 + 5) / 6 = 122. After 121 moves the right edge is at 799, after
    // 122 at 805. Player 2's bullets also need 122, going from x = 727 to -5.
    return (SCREEN_W - BULLET_SIZE - PLAYER1_MUZZLE_X + BULLET_STEP - 1) / BULLET_STEP;
}

}  // namespace

void SteadyStep(ScriptedGame& scripted, int n) {
    if (n % STEPS_PER_SHOT == 0) {
        scripted.Step({SDLK_RCTRL, SDLK_LCTRL});
    } else {
        scripted.Step();
    }
}

SceneView PlaySteadyRound(ScriptedGame& scripted, int steps) {
    SendPlayer2Down(scripted);
    for (int n = 0; n <= steps; ++n) {
        SteadyStep(scripted, n);
    }
    SceneView view = RunningView();
    // Walks back from the latest shot to the first. With steps = 121 the shots were fired in steps
    // 117, 104 and so on down to 0, and have made 5, 18 and up to 122 moves: ten bullets.
    for (int fired = steps - steps % STEPS_PER_SHOT; fired >= 0; fired -= STEPS_PER_SHOT) {
        const int moves = steps - fired + 1;
        // A bullet that has made exactly 122 moves is still drawn, so only a greater count ends
        // the loop; all earlier shots are older still and gone too.
        if (moves > MovesToEdge()) {
            break;
        }
        // Inserting at the front turns the newest-first walk into firing order, oldest bullet
        // first.
        view.bullets[0].insert(view.bullets[0].begin(),
                               Flown(PLAYER1_MUZZLE_X, 1, TOP_Y + PLAYER_H / 2, moves));
        view.bullets[1].insert(view.bullets[1].begin(),
                               Flown(PLAYER2_MUZZLE_X, -1, BOTTOM_Y + PLAYER_H / 2, moves));
    }
    return view;
}

SceneView PlayRunningRound(ScriptedGame& scripted, int perPlayer) {
    SendPlayer2Down(scripted);
    for (int shot = 0; shot < perPlayer; ++shot) {
        // Only the clock jumps here, enough for the next shot to be allowed. Bullets in flight
        // stay put, so successive shots end up one move, 6 pixels, apart.
        ScriptedGame::SkipSteps(SHOT_STEPS);
        scripted.Step({SDLK_RCTRL, SDLK_LCTRL});
    }

    SceneView view = RunningView();
    for (int shot = 0; shot < perPlayer; ++shot) {
        // The first shot has moved in every firing step and the last only in its own: with
        // perPlayer = 10 the counts run from 10 down to 1.
        const int moves = perPlayer - shot;
        view.bullets[0].push_back(Flown(PLAYER1_MUZZLE_X, 1, TOP_Y + PLAYER_H / 2, moves));
        view.bullets[1].push_back(Flown(PLAYER2_MUZZLE_X, -1, BOTTOM_Y + PLAYER_H / 2, moves));
    }
    return view;
}

SceneView PlayFinishedRound(ScriptedGame& scripted) {
    const int shots = 12;
    // A shot hits player 2 once its right edge passes his left edge.
    const int movesToHit = (PLAYER2_X - PLAYER1_MUZZLE_X - BULLET_SIZE) / BULLET_STEP + 1;
    // movesToHit is (742 - 58 - 15) / 6 + 1 = 112: the right edge is at 739 after 111 moves and at
    // 745 after 112. The third shot moves in steps 2 to 113, which makes 113 the last step.
    const int lastStep = movesToHit + 1;  // the third shot's hit, fired in step 2
    for (int step = 0; step < shots; ++step) {
        ScriptedGame::SkipSteps(SHOT_STEPS);
        scripted.Step({SDLK_RCTRL});
    }
    for (int step = shots; step <= lastStep; ++step) {
        scripted.Step();
    }

    SceneView view{
        {"p1hurt0", "p2hurt3"}, {PLAYER1_X, PLAYER2_X}, {TOP_Y, TOP_Y}, {}, {300, 0}, true};
    // The first two shots were removed in the steps after their hits.
    for (int shot = 2; shot < shots; ++shot) {
        // The counts run from 112 for the third shot down to 103 for the twelfth, ten bullets in
        // all.
        view.bullets[0].push_back(
            Flown(PLAYER1_MUZZLE_X, 1, TOP_Y + PLAYER_H / 2, lastStep - shot + 1));
    }
    return view;
}

RawScene::RawScene(Game& game, const SceneView& view)
    : view(view),
      background(game.IMG("background")),
      players{game.IMG(view.playerImages[0]), game.IMG(view.playerImages[1])},
      bullet(game.IMG("bullet")),
      font(game.FONT("font")) {}

void RawScene::Draw(SDL_Surface* screen, BlitFunction blit) const {
    for (int part = 0; part < SCENE_PARTS; ++part) {
        DrawPart(static_cast<ScenePart>(part), screen, blit);
    }
}

void RawScene::DrawPart(ScenePart part, SDL_Surface* screen, BlitFunction blit) const {
    SDL_Rect place = {0, 0, 0, 0};
    char score[64];
    switch (part) {
        case ScenePart::BACKGROUND:
            blit(background, nullptr, screen, &place);
            break;
        case ScenePart::PLAYERS:
            for (int i = 0; i < 2; ++i) {
                // SDL writes the clipped rectangle back into the destination, so place is set anew
                // before each blit. Its zero width and height don't matter, as a blit reads only
                // the position.
                place = SDL_Rect{static_cast<Sint16>(view.playerX[i]),
                                 static_cast<Sint16>(view.playerY[i]), 0, 0};
                blit(players[i], nullptr, screen, &place);
                for (const BulletView& shot : view.bullets[i]) {
                    SDL_Rect frame = {static_cast<Sint16>(shot.frame * BULLET_SIZE), 0, BULLET_SIZE,
                                      BULLET_SIZE};
                    place =
                        SDL_Rect{static_cast<Sint16>(shot.x), static_cast<Sint16>(shot.y), 0, 0};
                    blit(bullet, &frame, screen, &place);
                }
            }
            break;
        case ScenePart::SCORE_BAR:
            // The bar reaches down to y = 620, past the 600-pixel screen; SDL clips the fill.
            place = SDL_Rect{0, 570, SCREEN_W, 50};
            SDL_FillRect(screen, &place, SDL_MapRGB(screen->format, 0, 0, 0));
            break;
        case ScenePart::SCORE_TEXTS:
            std::snprintf(score, sizeof(score), "Score: %d", view.scores[0]);
            DrawText(screen, blit, score, 10, 568, Color::white);
            std::snprintf(score, sizeof(score), "Score: %d", view.scores[1]);
            DrawText(screen, blit, score, 420, 568, Color::white);
            break;
        case ScenePart::MESSAGES:
            if (view.roundOver) {
                // The winner's text is fixed because the one script here that ends a round has
                // player 1 win it.
                DrawShadowedText(screen, blit, "Press Enter to start a new round!", 270, 300,
                                 Color::yellow);
                DrawShadowedText(screen, blit, "Player 1 has won this round.", 270, 250,
                                 Color::red);
            }
            break;
    }
}

void RawScene::DrawText(SDL_Surface* screen, BlitFunction blit, const char* text, int x, int y,
                        SDL_Color color) const {
    SDL_Surface* rendered = TTF_RenderText_Blended(font, text, color);
    // A failed render leaves this text out and the rest of the scene is still drawn.
    if (rendered == nullptr) {
        return;
    }
    SDL_Rect place = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    blit(rendered, nullptr, screen, &place);
    SDL_FreeSurface(rendered);
}

void RawScene::DrawShadowedText(SDL_Surface* screen, BlitFunction blit, const char* text, int x,
                                int y, SDL_Color color) const {
    // The black copy goes first, two pixels up and left, so that the coloured text covers it where
    // they overlap.
    DrawText(screen, blit, text, x - 2, y - 2, Color::black);
    DrawText(screen, blit, text, x, y, color);
}

std::vector<Uint8> ScreenPixels(SDL_Surface* screen) {
    // Sized by pitch, not width, so any padding at the row ends is copied and compared as well.
    std::vector<Uint8> pixels(static_cast<size_t>(screen->pitch) * screen->h);
    SDL_LockSurface(screen);
    std::memcpy(pixels.data(), screen->pixels, pixels.size());
    SDL_UnlockSurface(screen);
    return pixels;
}

}  // namespace bench
