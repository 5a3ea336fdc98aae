/// @class AnimatedSprite
/// A sprite whose image is a horizontal strip of equal frames, showing one at
/// a time. The owner steps the frame; a step happens at most once per change
/// time, so the animation speed is in milliseconds of step time
/// (Framework::GetStepTicks), not calls.
///
/// Ownership and copying as for Sprite: the surface constructor borrows the
/// strip, the file constructor owns it. A framework must exist when one is
/// made: the change time starts at one frame of the main loop.
#pragma once

#include <SDL.h>

#include <string>

#include "Sprite.h"

class AnimatedSprite : public Sprite {
public:
    /// Borrows strip. The two ints are the frame size (at least 1 wide), not
    /// a position: the sprite starts at (0, 0) on frame 0. The strip holds
    /// as many frames as fit whole in its width, at least one.
    AnimatedSprite(SDL_Surface* strip, int frameWidth, int frameHeight);
    /// Loads the strip with the colour key on and owns it; a file that fails
    /// ends the program.
    AnimatedSprite(std::string fileName, int frameWidth, int frameHeight);

    /// The least step time between two frame changes, in milliseconds.
    void SetChgTime(Uint32 ms);
    /// The frame shown, from 0.
    int GetCurFrame() const;
    /// Unchecked: the caller keeps it within 0 .. numFrames - 1.
    void SetCurFrame(int frame);
    /// One step forward (wrapping) if chgTime has passed since the last change.
    /// A late call takes one step only: missed frames are not caught up.
    void IncCurFrame();
    /// One step backward (wrapping) if chgTime has passed since the last change.
    void DecCurFrame();
    /// Hides Sprite::Draw: draws the current frame at the sprite's position.
    void Draw();

protected:
    SDL_Rect frameRect;  ///< The current frame's part of the strip.
    int curFrame;        ///< The frame shown, 0 .. numFrames - 1.
    int numFrames;       ///< Whole frames in the strip, at least 1.
    Uint32 lastChgTime;  ///< Step time of the last frame change.
    Uint32 chgTime;      ///< Least step time between two changes, in milliseconds.
};
