// The game as the benchmarks need it: a Game on the bench framework, played
// by a script of key presses and steps into a known scene, and that scene
// drawn again with raw SDL 1.2 calls for comparison.
//
// A ScriptedGame owns its Game (Init on construction, Quit on destruction)
// and keeps data/ the working directory while it lives. Only one may live at
// a time. RawScene borrows the game's media: the game must outlive it.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <initializer_list>
#include <vector>

#include "BenchSupport.h"
#include "Game.h"

namespace bench {

// The game's layout, as the media in data/ make it: 48 x 64 players, 15 x 15
// bullet frames in a strip of eight; and its timing: 40 ms steps, shots more
// than 500 ms apart (13 steps).
const int PLAYER_W = 48;
const int PLAYER_H = 64;
const int BULLET_SIZE = 15;
const int BULLET_FRAMES = 8;
const Uint32 STEP_MS = 40;
const Uint32 SHOT_INTERVAL_MS = 500;
const Uint32 SHOT_STEPS = 13;

class ScriptedGame {
public:
    ScriptedGame();
    ~ScriptedGame();
    ScriptedGame(const ScriptedGame&) = delete;
    ScriptedGame& operator=(const ScriptedGame&) = delete;

    Game& GetGame() { return *game; }

    // One step of play without its drawing: the keys are down in this step
    // only, read as the game reads them, and Match::Step plays it after a step
    // with every key up, so a key down counts as a new press even in two
    // steps in a row. Then the step clock moves on by one step, as Run does.
    void Step(std::initializer_list<SDLKey> held = {});
    // Moves the step clock on by that many steps without playing them.
    static void SkipSteps(Uint32 steps);

private:
    InDataDirectory data;
    Game* game;
};

// Where a bullet is drawn: its position and its frame in the strip.
struct BulletView {
    int x;
    int y;
    int frame;
};

// Everything one Game::Draw of a scene depends on.
struct SceneView {
    const char* playerImages[2];
    int playerX[2];
    int playerY[2];
    std::vector<BulletView> bullets[2];
    int scores[2];
    bool roundOver;
};

// A running round with perPlayer bullets of each player in flight. Player 2
// first walks down to the bottom, so that the two streams never meet and no
// shot hits. Returns the scene the script leads to.
SceneView PlayRunningRound(ScriptedGame& scripted, int perPlayer);

// The rhythm of a running round with both players firing as fast as the
// game lets them: a shot each every 13 steps of 40 ms (more than 500 ms
// apart). After player 2 has walked down, both fire in the first step and then
// keep the rhythm for `steps` more steps. A bullet lives 122 steps, so each
// player has 10 bullets in flight in 5 steps of 13 and 9 in the others.
const int STEPS_PER_SHOT = 13;
SceneView PlaySteadyRound(ScriptedGame& scripted, int steps);
// One step of that rhythm, the n-th after the first shot.
void SteadyStep(ScriptedGame& scripted, int n);

// A finished round: player 1 fires twelve shots in a row at player 2, who
// stands still; the third hit ends the round with the third shot (spent but
// not yet removed) and nine more frozen in flight: ten bullets drawn.
SceneView PlayFinishedRound(ScriptedGame& scripted);

using BlitFunction = int (*)(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst,
                             SDL_Rect* dstRect);

// The steps of Game::Draw, in drawing order.
enum class ScenePart { BACKGROUND, PLAYERS, SCORE_BAR, SCORE_TEXTS, MESSAGES };
const int SCENE_PARTS = 5;

// The blits, fills and text renders of Game::Draw for one scene, in the same
// order, written with raw SDL calls: media looked up once, text rendered anew
// on every draw as the engine does.
class RawScene {
public:
    RawScene(Game& game, const SceneView& view);

    void Draw(SDL_Surface* screen, BlitFunction blit) const;
    // One step of Draw alone; the messages only once the round is over.
    void DrawPart(ScenePart part, SDL_Surface* screen, BlitFunction blit) const;

private:
    void DrawText(SDL_Surface* screen, BlitFunction blit, const char* text, int x, int y,
                  SDL_Color color) const;
    void DrawShadowedText(SDL_Surface* screen, BlitFunction blit, const char* text, int x, int y,
                          SDL_Color color) const;

    SceneView view;
    SDL_Surface* background;
    SDL_Surface* players[2];
    SDL_Surface* bullet;
    TTF_Font* font;
};

// A copy of the screen's pixels, for telling whether two draws agree.
std::vector<Uint8> ScreenPixels(SDL_Surface* screen);

}  // namespace bench
