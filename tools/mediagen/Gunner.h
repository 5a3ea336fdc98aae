// The two gunners: one drawing, facing right in a 48 x 64 frame, coloured per
// team, marked per damage level (0 unhurt, 1 and 2 hurt, 3 dead and fallen).
#pragma once

#include "Canvas.h"
#include "Geometry.h"
#include "Painter.h"

struct Team {
    Rgb armour;
    Rgb armourLight;
    Rgb armourDark;
    Rgb visor;
    Rgb rim;  // the dark silhouette edge, tinted to the team
};

Team BlueTeam();
Team OrangeTeam();

const int GUNNER_W = 48;
const int GUNNER_H = 64;
const int DEAD_LEVEL = 3;

// Draws the gunner at damage level 0..3 into the painter; placement maps the
// 48 x 64 frame (facing right) to the painter's pixels, so a mirrored
// placement makes it face left.
void DrawGunner(Painter& painter, const Team& team, int damage, const Affine& placement);

// The sprite as the game loads it: 48 x 64, magenta where transparent.
Canvas GunnerSprite(const Team& team, int damage, bool facingLeft);
