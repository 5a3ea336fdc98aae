// PLACEHOLDER: animated sprite, to be replaced by the real implementation.
#include "AnimatedSprite.h"

AnimatedSprite::AnimatedSprite(SDL_Surface* strip, int, int)
    : Sprite(strip, 0, 0),
      frameRect{0, 0, 0, 0},
      curFrame(0),
      numFrames(0),
      lastChgTime(0),
      chgTime(0) {}
AnimatedSprite::AnimatedSprite(std::string fileName, int, int)
    : Sprite(fileName, 0, 0),
      frameRect{0, 0, 0, 0},
      curFrame(0),
      numFrames(0),
      lastChgTime(0),
      chgTime(0) {}
void AnimatedSprite::SetChgTime(Uint32 ms) {
    chgTime = ms;
}
int AnimatedSprite::GetCurFrame() const {
    return curFrame;
}
void AnimatedSprite::SetCurFrame(int frame) {
    curFrame = frame;
}
void AnimatedSprite::IncCurFrame() {}
void AnimatedSprite::DecCurFrame() {}
void AnimatedSprite::Draw() {}
