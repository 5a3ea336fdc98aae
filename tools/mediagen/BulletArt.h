// The shot both gunners fire: a strip of 15 x 15 frames of a glowing ball
// whose core pulses and whose sparkle turns, magenta where transparent.
#pragma once

#include "Canvas.h"

const int BULLET_SIZE = 15;
const int BULLET_FRAMES = 8;

Canvas BulletStrip();
