#include "Sprite.h"

#include "Framework.h"

namespace {

// A private copy of an image, colour key included, for a copy of a sprite that
// owns its picture: each owning sprite frees exactly the surface it holds.
SDL_Surface* DuplicateImage(SDL_Surface* image) {
    if (image == nullptr) {
        return nullptr;
    }
    return SDL_ConvertSurface(image, image->format, image->flags);
}

// Positions live in 16-bit rectangle fields; the sum wraps instead of
// overflowing an int.
Sint16 Wrap16(int position, int delta) {
    return static_cast<Sint16>(
        static_cast<Uint16>(static_cast<unsigned>(position) + static_cast<unsigned>(delta)));
}

}  // namespace

Sprite::Sprite(SDL_Surface* image, int x, int y)
    : ownsImage(false), image(image), rect{0, 0, 0, 0}, paralyzed(false) {
    SetPos(x, y);
    if (image != nullptr) {
        rect.w = static_cast<Uint16>(image->w);
        rect.h = static_cast<Uint16>(image->h);
    }
}

Sprite::Sprite(std::string fileName, int x, int y)
    : Sprite(framework->LoadImageA(fileName, true), x, y) {
    ownsImage = true;
}

Sprite::Sprite(const Sprite& other)
    : ownsImage(other.ownsImage), image(other.image), rect(other.rect), paralyzed(other.paralyzed) {
    if (ownsImage) {
        image = DuplicateImage(other.image);
        // Without memory for the copy the sprite draws nothing rather than
        // sharing a surface that two owners would free.
        ownsImage = image != nullptr;
    }
}

Sprite& Sprite::operator=(const Sprite& other) {
    if (this == &other) {
        return *this;
    }
    if (ownsImage) {
        framework->FreeImage(image);
    }
    ownsImage = other.ownsImage;
    image = other.ownsImage ? DuplicateImage(other.image) : other.image;
    ownsImage = ownsImage && image != nullptr;
    rect = other.rect;
    paralyzed = other.paralyzed;
    return *this;
}

Sprite::~Sprite() {
    if (ownsImage) {
        framework->FreeImage(image);
    }
}

void Sprite::SetParalyzed(bool paralyzed) {
    this->paralyzed = paralyzed;
}

void Sprite::SetPos(int x, int y) {
    rect.x = static_cast<Sint16>(x);
    rect.y = static_cast<Sint16>(y);
}

void Sprite::Move(int dx, int dy, bool keepOnScreen) {
    if (paralyzed) {
        return;
    }
    rect.x = Wrap16(rect.x, dx);
    rect.y = Wrap16(rect.y, dy);
    if (!keepOnScreen) {
        return;
    }
    // Left and top first: a sprite larger than the screen ends flush with the
    // right or bottom edge, at a negative position.
    const int screenW = framework->GetScreenW();
    const int screenH = framework->GetScreenH();
    if (rect.x < 0) {
        rect.x = 0;
    }
    if (rect.x + static_cast<int>(rect.w) > screenW) {
        rect.x = static_cast<Sint16>(screenW - static_cast<int>(rect.w));
    }
    if (rect.y < 0) {
        rect.y = 0;
    }
    if (rect.y + static_cast<int>(rect.h) > screenH) {
        rect.y = static_cast<Sint16>(screenH - static_cast<int>(rect.h));
    }
}

bool Sprite::CollWithOther(Sprite* other) {
    return framework->Coll(&rect, other->GetRect());
}

void Sprite::Draw() {
    framework->Draw(image, &rect);
}

SDL_Rect* Sprite::GetRect() {
    return &rect;
}

const SDL_Rect* Sprite::GetRect() const {
    return &rect;
}
