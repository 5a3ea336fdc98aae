// A sprite whose image is a horizontal strip of equal frames, showing one at
// a time. The owner steps the frame; a step happens at most once per change
// time, so the animation speed is in milliseconds of step time
// (Framework::GetStepTicks), not calls.
//
// Ownership and copying as for Sprite: the surface constructor borrows the
// strip, the file constructor owns it.
#pragma once

#include <SDL.h>

#include <string>

#include "Sprite.h"

class AnimatedSprite : public Sprite {
public:
    // The two ints are the frame size (at least 1 wide), not a position.
    AnimatedSprite(SDL_Surface* strip, int frameWidth, int frameHeight);
    AnimatedSprite(std::string fileName, int frameWidth, int frameHeight);

    void SetChgTime(Uint32 ms);
    int GetCurFrame() const;
    // Unchecked: the caller keeps it within 0 .. numFrames - 1.
    void SetCurFrame(int frame);
    // One step forward (wrapping) if chgTime has passed since the last change.
    void IncCurFrame();
    // One step backward (wrapping) if chgTime has passed since the last change.
    void DecCurFrame();
    // Hides Sprite::Draw: draws the current frame at the sprite's position.
    void Draw();

protected:
    SDL_Rect frameRect;
    int curFrame;
    int numFrames;
    Uint32 lastChgTime;
    Uint32 chgTime;
};
