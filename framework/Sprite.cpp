// PLACEHOLDER: sprite, to be replaced by the real implementation.
#include "Sprite.h"

Sprite::Sprite(SDL_Surface* image, int x, int y)
    : ownsImage(false),
      image(image),
      rect{static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0},
      paralyzed(false) {}
Sprite::Sprite(std::string, int x, int y) : Sprite(static_cast<SDL_Surface*>(nullptr), x, y) {}
Sprite::~Sprite() {}
void Sprite::SetParalyzed(bool paralyzed) {
    this->paralyzed = paralyzed;
}
void Sprite::SetPos(int, int) {}
void Sprite::Move(int, int, bool) {}
bool Sprite::CollWithOther(Sprite*) {
    return false;
}
void Sprite::Draw() {}
SDL_Rect* Sprite::GetRect() {
    return &rect;
}
