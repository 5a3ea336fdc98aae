// One shot in flight: a 15 x 15 animated sprite with a spent flag. Bullets
// are values that share their player's strip; they never own it.
#pragma once

#include <SDL.h>

#include "AnimatedSprite.h"

class Bullet : public AnimatedSprite {
public:
    Bullet(SDL_Surface* image, int x, int y);

    bool IsExpired() const;
    void SetExpired(bool expired);

private:
    bool expired;
};
