// PLACEHOLDER: bullet, to be replaced by the real implementation.
#include "Bullet.h"

Bullet::Bullet(SDL_Surface* image, int, int) : AnimatedSprite(image, 15, 15), expired(false) {}
bool Bullet::IsExpired() const {
    return expired;
}
void Bullet::SetExpired(bool expired) {
    this->expired = expired;
}
