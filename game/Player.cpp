// PLACEHOLDER: player, to be replaced by the real implementation.
#include "Player.h"

Player::Player(SDL_Surface** hurtImages, SDL_Surface* bulletImage, Mix_Chunk* shootingSound,
               Mix_Chunk* explosionSound, int* controlKeys, Player::Direction direction)
    : Sprite(hurtImages[0], 0, 0),
      bulletImage(bulletImage),
      hits(0),
      direction(direction),
      lastShotTime(0),
      shootingSound(shootingSound),
      explosionSound(explosionSound),
      dead(false),
      score(0) {
    for (int i = 0; i < 4; ++i)
        this->hurtImages[i] = hurtImages[i];
    for (int i = 0; i < 5; ++i)
        this->controlKeys[i] = controlKeys[i];
}
Player::~Player() {}
void Player::Input() {}
void Player::UpdateBullets() {}
bool Player::BulletCollWithPlayer(Player*) {
    return false;
}
bool Player::BulletCollWithBullet(Bullet*) {
    return false;
}
void Player::Hit() {}
bool Player::IsDead() const {
    return dead;
}
int Player::GetScore() const {
    return score;
}
void Player::Reset() {}
void Player::Draw() {}
void Player::Shoot() {}
void Player::CleanExpiredBullets() {}
