/*
 * Places a shot's sprite at its start, not yet spent, and feeds its changing state to a hash; the
 * image stays out of it.
 */
#include "Bullet.h"

namespace {
const int BULLET_SIZE = 15;
}  // namespace

Bullet::Bullet(SDL_Surface* image, int x, int y)
    : AnimatedSprite(image, BULLET_SIZE, BULLET_SIZE), expired(false) {
    SetPos(x, y);
}

bool Bullet::IsExpired() const {
    return expired;
}

void Bullet::SetExpired(bool expired) {
    this->expired = expired;
}

void Bullet::AddToHash(StateHash& hash) const {
    hash.AddRect(rect);
    hash.AddInt(curFrame);
    hash.Add(lastChgTime);
    hash.AddBool(expired);
}
