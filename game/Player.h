// One of the two gunners: follows its part of each step's input, moves
// within its half of the screen, fires bullets and owns them, takes hits and
// keeps its score. Its timing (the shot interval) is in step time.
//
// Pictures, the bullet strip and the sounds are borrowed from the game's
// resource manager and must outlive the player; the player owns only its
// bullet list.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <list>

#include "Bullet.h"
#include "Sprite.h"
#include "StateHash.h"
#include "StepInput.h"

class Player : public Sprite {
public:
    enum Direction { LEFT = 0, RIGHT = 1 };

    // hurtImages: four pictures (0, 1, 2 hits, dead), copied.
    Player(SDL_Surface** hurtImages, SDL_Surface* bulletImage, Mix_Chunk* shootingSound,
           Mix_Chunk* explosionSound, Player::Direction direction);
    ~Player() override;

    // Moves by the held keys and fires on a new press of the fire key.
    void Input(const PlayerInput& input);
    void UpdateBullets();
    // True when one of this player's bullets hit the opponent (at most one per
    // call); the caller then calls Hit on the opponent.
    bool BulletCollWithPlayer(Player* opponent);
    // True when one of this player's bullets was spent on the given one.
    bool BulletCollWithBullet(Bullet* bullet);
    void Hit();
    bool IsDead() const;
    int GetScore() const;
    // Hits taken this round.
    int GetHits() const;
    // The way this player's bullets fly.
    Direction GetDirection() const;
    // The bullets in flight, oldest first.
    const std::list<Bullet>& GetBullets() const;
    // New round: no bullets, no hits, no shot for 500 ms; score and position stay.
    void Reset();
    // Hides Sprite::Draw: the player, then its bullets oldest first.
    void Draw();
    void Shoot();
    void CleanExpiredBullets();
    // Place, size, hits, score, the time of the last shot and every bullet.
    void AddToHash(StateHash& hash) const;

    // Everything the steps change, to go back to (a rewound network match).
    struct Snapshot {
        SDL_Rect rect;
        int hits;
        bool dead;
        int score;
        Uint32 lastShotTime;
        std::list<Bullet> bullets;
    };
    void Save(Snapshot* snapshot) const;
    void Restore(const Snapshot& snapshot);

private:
    SDL_Surface* hurtImages[4];
    SDL_Surface* bulletImage;
    int hits;
    Direction direction;
    std::list<Bullet> bullets;
    Uint32 lastShotTime;
    Mix_Chunk* shootingSound;
    Mix_Chunk* explosionSound;
    bool dead;
    int score;
};
