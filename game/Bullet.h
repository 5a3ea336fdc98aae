// One shot in flight: a 15 x 15 animated sprite with a spent flag. Bullets
// are values that share their player's strip; they never own it.
#pragma once

#include <SDL.h>

#include "AnimatedSprite.h"
#include "StateHash.h"

class Bullet : public AnimatedSprite {
public:
    Bullet(SDL_Surface* image, int x, int y);

    bool IsExpired() const;
    void SetExpired(bool expired);
    // Place, size, frame, time of the last frame change and the spent flag.
    void AddToHash(StateHash& hash) const;

private:
    bool expired;
};
