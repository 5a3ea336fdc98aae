// The media of the example game in examples/lantern/: a night meadow, the
// lantern the player carries, a fluttering moth and a chime. Small on
// purpose: the example shows the engine, not the art.
#pragma once

#include <vector>

#include "Canvas.h"

const int MEADOW_W = 640;
const int MEADOW_H = 480;
const int LANTERN_W = 32;
const int LANTERN_H = 48;
// The moth's strip: MOTH_FRAMES frames of MOTH_SIZE x MOTH_SIZE, wings from
// open to closed and back.
const int MOTH_SIZE = 32;
const int MOTH_FRAMES = 4;

Canvas MeadowBackground();
Canvas LanternSprite();
Canvas MothStrip();
// Mono: a bell-like chime, two inharmonic partials dying away.
std::vector<float> ChimeSound();
