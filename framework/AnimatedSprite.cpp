#include "AnimatedSprite.h"

#include "Framework.h"

namespace {

// Step time, so that the animation is the same live and replayed; the
// unsigned difference measures right across a wrap of the tick count.
bool StepDue(Uint32 lastChgTime, Uint32 chgTime) {
    return framework->GetStepTicks() - lastChgTime >= chgTime;
}

// Whole frames in the strip; columns right of the last whole frame are never
// shown. A strip narrower than one frame (or a frame width below 1) still
// counts as one frame, so stepping never leaves frame 0 or divides by zero.
int CountFrames(const SDL_Surface* strip, int frameWidth) {
    const int frames = (strip != nullptr && frameWidth > 0) ? strip->w / frameWidth : 0;
    return frames > 0 ? frames : 1;
}

}  // namespace

AnimatedSprite::AnimatedSprite(SDL_Surface* strip, int frameWidth, int frameHeight)
    : Sprite(strip, 0, 0),
      frameRect{0, 0, 0, 0},
      curFrame(0),
      numFrames(CountFrames(strip, frameWidth)),
      lastChgTime(0),
      chgTime(0) {
    rect.w = frameRect.w = static_cast<Uint16>(frameWidth);
    rect.h = frameRect.h = static_cast<Uint16>(frameHeight);
    lastChgTime = framework->GetStepTicks();
    // One frame of the main loop by default.
    chgTime = static_cast<Uint32>(1000 / framework->GetMaxFps());
}

// Loaded with the colour key on, like any file sprite, and owned from here on.
AnimatedSprite::AnimatedSprite(std::string fileName, int frameWidth, int frameHeight)
    : AnimatedSprite(framework->LoadImageA(fileName, true), frameWidth, frameHeight) {
    ownsImage = true;
}

void AnimatedSprite::SetChgTime(Uint32 ms) {
    chgTime = ms;
}

int AnimatedSprite::GetCurFrame() const {
    return curFrame;
}

void AnimatedSprite::SetCurFrame(int frame) {
    curFrame = frame;
}

// A late call takes one step only: missed frames are not caught up, and the
// next change counts from this one.
void AnimatedSprite::IncCurFrame() {
    if (!StepDue(lastChgTime, chgTime)) {
        return;
    }
    curFrame = curFrame + 1 < numFrames ? curFrame + 1 : 0;
    lastChgTime = framework->GetStepTicks();
}

void AnimatedSprite::DecCurFrame() {
    if (!StepDue(lastChgTime, chgTime)) {
        return;
    }
    curFrame = curFrame > 0 ? curFrame - 1 : numFrames - 1;
    lastChgTime = framework->GetStepTicks();
}

void AnimatedSprite::Draw() {
    frameRect.x = static_cast<Sint16>(
        static_cast<Uint16>(static_cast<unsigned>(frameRect.w) * static_cast<unsigned>(curFrame)));
    framework->Draw(image, &frameRect, &rect);
}
