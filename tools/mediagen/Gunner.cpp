/*
 * Builds the gunner from overlapping shapes in a 48 x 64 frame, later shapes covering earlier
 * ones. GunnerSprite chooses the placement and hands a painter to DrawGunner, which picks the
 * standing or fallen pose by damage level, lays wounds over it, then adds smoke and sparks. The
 * painter carries state between calls: the outline, the transform and the colour filter stay in
 * force until replaced. The drawing helpers therefore set the outline they need, and code that
 * follows them can't count on its own setting having survived.
 */
#include "Gunner.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace {

// These colours are shared by both teams; whatever differs between them comes in through Team.
const Rgb OUTLINE = {16.0f, 18.0f, 26.0f};
const Rgb METAL_LIGHT = {150.0f, 156.0f, 168.0f};
const Rgb METAL = {96.0f, 101.0f, 112.0f};
const Rgb METAL_DARK = {50.0f, 53.0f, 62.0f};
const Rgb BOOT = {44.0f, 46.0f, 54.0f};
const Rgb BOOT_LIGHT = {84.0f, 88.0f, 100.0f};
const Rgb CRACK = {18.0f, 16.0f, 18.0f};
const Rgb EMBER = {255.0f, 132.0f, 36.0f};
const Rgb SPARK = {255.0f, 214.0f, 96.0f};
const Rgb SPARK_CORE = {255.0f, 255.0f, 235.0f};
// The outline of the large parts. Trims laid on top of them, such as stripes and buckles, switch
// the width to 0.
const float OUTLINE_W = 0.9f;
const float PI_F = 3.14159265f;

// Puts the arguments in the order Paint::Linear wants, each colour followed by its own point.
Paint Shaded(Rgb light, Rgb dark, Vec2 from, Vec2 to) {
    return Paint::Linear(light, from, dark, to);
}

// Light falls from the upper left of the frame.
Paint Lit(Rgb light, Rgb dark, Vec2 min, Vec2 max) {
    // The two points are only the ends of the gradient, not a clipping box. Callers give both the
    // same x for a purely vertical fade, as the gun does, or the same y for a horizontal one, as
    // the fallen gunner's far boot does.
    return Shaded(light, dark, min, max);
}

// Drawn before the torso, so the backpack hides the foot of the rod at (11, 28). Levels 0 and 1
// share the upright rod with its tip in the visor colour.
void DrawAntenna(Painter& p, const Team& team, int damage) {
    if (damage >= DEAD_LEVEL) {
        return;
    }
    p.SetOutline(OUTLINE, 0.5f);
    if (damage < 2) {
        p.Capsule({11.0f, 28.0f}, {9.5f, 17.5f}, 0.7f, Paint::Solid(METAL));
        p.Circle({9.4f, 16.5f}, 1.7f, Paint::Solid(team.visor));
    } else {
        // Bent over and dark: the tip light is out.
        p.Capsule({11.0f, 28.0f}, {9.5f, 21.0f}, 0.7f, Paint::Solid(METAL));
        p.Capsule({9.5f, 21.0f}, {5.0f, 19.5f}, 0.7f, Paint::Solid(METAL));
        p.Circle({4.5f, 19.4f}, 1.5f, Paint::Solid(METAL_DARK));
    }
}

// Works from the hip down: the knee pad covers the joint of the two capsules, and the boot hides
// the end of the shin, so the ankle has to lie inside the boot's box. The front leg is slightly
// thicker than the back one, which sets it nearer to the viewer.
void DrawLeg(Painter& p, Vec2 hip, Vec2 knee, Vec2 ankle, Vec2 bootMin, Vec2 bootMax, Rgb upper,
             Rgb pad, bool front) {
    p.SetOutline(OUTLINE, OUTLINE_W);
    p.Capsule(hip, knee, front ? 3.6f : 3.3f, Paint::Solid(upper));
    p.Capsule(knee, ankle, front ? 3.1f : 2.9f, Paint::Solid(upper));
    p.Circle(knee, front ? 2.5f : 2.2f, Paint::Solid(pad));
    p.Box(bootMin, bootMax, 1.8f, Lit(BOOT_LIGHT, BOOT, bootMin, {bootMin.x, bootMax.y}));
}

void DrawGun(Painter& p, const Team& team) {
    p.SetOutline(OUTLINE, OUTLINE_W);
    p.Box({27.5f, 38.5f}, {31.5f, 45.0f}, 1.0f, Paint::Solid(METAL_DARK));  // grip
    p.Box({33.5f, 39.0f}, {37.5f, 44.0f}, 0.8f, Paint::Solid(METAL_DARK));  // cell
    p.Box({40.5f, 35.0f}, {47.6f, 38.8f}, 0.8f, Lit(METAL, METAL_DARK, {0, 35}, {0, 39}));
    // The receiver follows the grip, cell and barrel because it overlaps their inner ends: the
    // barrel starts at x 40.5, under a receiver that reaches 42.5. Drawn earlier, it would show
    // their outlines across it.
    p.Box({23.5f, 32.5f}, {42.5f, 40.0f}, 1.6f,
          Lit(METAL_LIGHT, METAL_DARK, {23.5f, 32.5f}, {23.5f, 40.0f}));
    p.SetOutline(OUTLINE, 0.0f);
    p.Box({26.5f, 34.3f}, {39.0f, 35.6f}, 0.5f, Paint::Solid(team.visor));   // charge strip
    p.Box({45.6f, 34.6f}, {47.6f, 39.2f}, 0.5f, Paint::Solid(METAL_LIGHT));  // muzzle ring
}

// Serves both poses. The fallen one calls it under a turned and shrunken transform, so the
// coordinates here must stay those of the upright figure.
void DrawHead(Painter& p, const Team& team, int damage) {
    p.SetOutline(OUTLINE, OUTLINE_W);
    p.Box({19.5f, 19.0f}, {26.0f, 27.0f}, 1.0f, Paint::Solid(METAL_DARK));  // neck
    p.Circle({23.0f, 17.0f}, 8.6f,
             Lit(team.armourLight, team.armourDark, {17.0f, 10.0f}, {28.0f, 25.0f}));
    p.Box({21.0f, 20.5f}, {30.5f, 24.5f}, 1.5f, Paint::Solid(team.armourDark));  // jaw guard
    Rgb visor = team.visor;
    Rgb visorDark = MixRgb(team.visor, team.armourDark, 0.55f);
    // At level 2 only the bright end of the visor's gradient is dimmed, to 80 percent. A dead
    // gunner gets fixed greys instead of the team's colour and loses the white glint below.
    if (damage == 2) {
        visor = ScaleRgb(visor, 0.8f);
    } else if (damage >= DEAD_LEVEL) {
        visor = {54.0f, 56.0f, 62.0f};
        visorDark = {30.0f, 31.0f, 36.0f};
    }
    // The visor reaches x 32.3, a little past the helmet's edge at 31.6, so it juts out on the
    // side the gunner faces.
    p.Box({24.0f, 13.0f}, {32.3f, 20.2f}, 2.2f, Lit(visor, visorDark, {0, 13.0f}, {0, 20.2f}));
    p.SetOutline(OUTLINE, 0.0f);
    if (damage < DEAD_LEVEL) {
        p.Capsule({26.2f, 14.8f}, {30.0f, 14.8f}, 0.55f,
                  Paint::Solid(MixRgb(visor, {255, 255, 255}, 0.7f)));
    }
    // The crest along the helmet's crown.
    p.Capsule({16.5f, 11.5f}, {23.0f, 8.9f}, 1.0f, Paint::Solid(team.armourLight));
}

void DrawTorso(Painter& p, const Team& team) {
    p.SetOutline(OUTLINE, OUTLINE_W);
    // The backpack goes first, so the torso polygon overlaps its front edge.
    p.Box({7.0f, 26.0f}, {15.5f, 42.0f}, 2.0f,
          Lit(METAL, METAL_DARK, {7.0f, 26.0f}, {15.5f, 42.0f}));  // backpack
    p.SetOutline(OUTLINE, 0.0f);
    p.Box({8.5f, 29.0f}, {14.0f, 30.4f}, 0.5f, Paint::Solid(team.armourDark));
    p.Box({8.5f, 32.0f}, {14.0f, 33.4f}, 0.5f, Paint::Solid(team.armourDark));
    p.SetOutline(OUTLINE, OUTLINE_W);
    const std::vector<Vec2> torso = {{14.0f, 25.0f}, {29.0f, 24.0f}, {32.0f, 33.0f},
                                     {30.0f, 45.0f}, {16.0f, 46.0f}, {13.0f, 35.0f}};
    p.Polygon(torso, Lit(team.armourLight, team.armourDark, {14.0f, 24.0f}, {31.0f, 46.0f}));
    p.SetOutline(OUTLINE, 0.0f);
    const std::vector<Vec2> plate = {{18.5f, 27.0f}, {28.0f, 26.6f}, {30.0f, 32.5f},
                                     {27.5f, 38.0f}, {19.5f, 38.0f}, {17.5f, 32.0f}};
    // The plate starts from the light armour colour mixed a quarter towards white, which makes it
    // stand out from the torso that starts at the plain light colour.
    p.Polygon(plate, Lit(MixRgb(team.armourLight, {255, 255, 255}, 0.25f), team.armour,
                         {18.0f, 27.0f}, {28.0f, 38.0f}));
    p.SetOutline(OUTLINE, OUTLINE_W);
    p.Box({14.5f, 41.5f}, {31.0f, 46.0f}, 1.0f, Paint::Solid(METAL_DARK));  // belt
    p.SetOutline(OUTLINE, 0.0f);
    p.Box({21.5f, 42.3f}, {25.0f, 45.2f}, 0.5f, Paint::Solid(METAL_LIGHT));  // buckle
}

void DrawShoulder(Painter& p, const Team& team) {
    p.SetOutline(OUTLINE, OUTLINE_W);
    p.Ellipse({19.5f, 28.0f}, 6.2f, 4.6f,
              Lit(team.armourLight, team.armour, {14.0f, 24.0f}, {24.0f, 32.0f}));
}

// The order of calls is the depth order, from the far side to the near one: back leg, torso, front
// leg, head and shoulder. The arm is split around the gun, with the upper arm behind it and the
// forearm and hand over the grip.
void DrawStanding(Painter& p, const Team& team, int damage) {
    DrawAntenna(p, team, damage);
    DrawLeg(p, {19.0f, 45.0f}, {17.0f, 53.0f}, {17.0f, 59.0f}, {11.5f, 57.0f}, {22.0f, 63.0f},
            team.armourDark, team.armour, false);
    DrawTorso(p, team);
    DrawLeg(p, {25.0f, 45.0f}, {28.0f, 53.0f}, {27.0f, 59.0f}, {22.0f, 57.0f}, {34.5f, 63.0f},
            team.armour, team.armourLight, true);
    DrawHead(p, team, damage);
    DrawShoulder(p, team);
    // This capsule uses the outline DrawShoulder has just set. DrawGun then leaves the width at 0,
    // which is why it is set again before the forearm.
    p.Capsule({19.5f, 29.5f}, {22.5f, 37.0f}, 2.9f, Paint::Solid(team.armour));  // upper arm
    DrawGun(p, team);
    p.SetOutline(OUTLINE, OUTLINE_W);
    p.Capsule({22.5f, 37.0f}, {28.5f, 38.5f}, 2.5f, Paint::Solid(team.armour));  // forearm
    p.Circle({29.5f, 39.5f}, 2.4f, Paint::Solid(METAL_DARK));                    // hand
}

// Fallen on its back, away from the opponent: the head on the floor on its own
// side, chest up, one knee raised, an arm across the belly and the gun dropped
// behind the body. Drawn in the frame with slimmer shapes than the standing
// figure: a side view laid flat would be as deep as it is long.
void DrawFallen(Painter& p, const Team& team, const Affine& placement) {
    // Read from right to left: the gun's point (35, 36) moves to the origin, the gun tips about 13
    // degrees counter-clockwise, and the point lands on (35, 40.5). The placement comes last, so a
    // mirrored figure mirrors the finished pose. The muzzle ends near (47.5, 38.6), still inside
    // the frame.
    p.SetTransform(placement * Affine::Translate(35.0f, 40.5f) * Affine::Rotate(-0.22f) *
                   Affine::Translate(-35.0f, -36.0f));
    DrawGun(p, team);
    // Back to the plain frame, because the body's coordinates below are already those of the lying
    // pose.
    p.SetTransform(placement);
    // The far leg lies straight, boot tipped up.
    p.SetOutline(OUTLINE, OUTLINE_W);
    // This leg precedes the torso, which covers its hip end; the raised leg comes after the torso
    // and lies over it.
    p.Capsule({31.0f, 58.5f}, {38.0f, 59.5f}, 3.1f, Paint::Solid(team.armourDark));
    p.Capsule({38.0f, 59.5f}, {43.0f, 59.5f}, 2.7f, Paint::Solid(team.armourDark));
    p.Box({42.0f, 52.0f}, {47.5f, 63.0f}, 1.8f,
          Lit(BOOT_LIGHT, BOOT, {42.0f, 52.0f}, {47.5f, 52.0f}));
    // Backpack flat under the body, then the torso with the chest up.
    p.Box({14.0f, 58.5f}, {31.0f, 63.0f}, 1.5f, Paint::Solid(METAL_DARK));
    const std::vector<Vec2> torso = {{13.0f, 52.5f}, {17.0f, 48.5f}, {30.0f, 48.0f},
                                     {34.0f, 51.0f}, {34.0f, 59.5f}, {14.0f, 60.0f}};
    p.Polygon(torso, Lit(team.armourLight, team.armourDark, {20.0f, 48.0f}, {20.0f, 60.0f}));
    p.SetOutline(OUTLINE, 0.0f);
    const std::vector<Vec2> plate = {
        {18.0f, 50.0f}, {28.5f, 49.6f}, {30.0f, 53.0f}, {19.0f, 54.0f}};
    p.Polygon(plate, Lit(MixRgb(team.armourLight, {255, 255, 255}, 0.25f), team.armour,
                         {20.0f, 49.5f}, {20.0f, 54.0f}));
    p.SetOutline(OUTLINE, OUTLINE_W);
    p.Box({29.5f, 48.5f}, {33.5f, 60.0f}, 1.0f, Paint::Solid(METAL_DARK));  // belt
    p.SetOutline(OUTLINE, 0.0f);
    p.Box({30.2f, 52.5f}, {32.8f, 55.5f}, 0.5f, Paint::Solid(METAL_LIGHT));
    // The head has rolled back, the visor to the sky.
    p.SetTransform(placement * Affine::Translate(8.5f, 55.0f) * Affine::Scale(0.85f, 0.85f) *
                   Affine::Rotate(-1.9f) * Affine::Translate(-23.0f, -17.0f));
    DrawHead(p, team, DEAD_LEVEL);
    // Without this reset the raised leg and the arm would be turned and shrunk along with the
    // head.
    p.SetTransform(placement);
    DrawLeg(p, {33.0f, 53.5f}, {39.0f, 44.5f}, {43.0f, 56.0f}, {38.5f, 55.5f}, {48.0f, 62.0f},
            team.armour, team.armourLight, true);
    p.SetOutline(OUTLINE, OUTLINE_W);
    p.Ellipse({17.5f, 50.5f}, 4.8f, 3.6f,
              Lit(team.armourLight, team.armour, {13.0f, 47.0f}, {21.0f, 54.0f}));
    p.Capsule({17.5f, 52.0f}, {22.5f, 56.5f}, 2.5f, Paint::Solid(team.armour));
    p.Capsule({22.5f, 56.5f}, {28.0f, 57.0f}, 2.2f, Paint::Solid(team.armour));
    p.Circle({28.8f, 57.0f}, 2.1f, Paint::Solid(METAL_DARK));
}

// Marks in the body's own frame, so they stay on the same spots at every level.
// From the second hit on, the deepest cracks glow where the insides show.
void DrawWounds(Painter& p, int damage) {
    if (damage >= 1) {
        p.Scorch({23.5f, 31.0f}, 5.5f, 0.7f);
        p.Scorch({19.0f, 12.5f}, 4.0f, 0.6f);
        p.Scorch({17.0f, 27.5f}, 3.0f, 0.8f);  // a dent in the shoulder pad
        p.CrackLine({{22.0f, 26.5f}, {24.8f, 29.6f}, {23.2f, 32.4f}, {26.2f, 35.6f}}, 1.1f, CRACK);
        p.CrackLine({{17.0f, 9.8f}, {19.8f, 12.8f}, {18.2f, 15.8f}}, 1.0f, CRACK);
    }
    if (damage >= 2) {
        p.Scorch({24.5f, 38.0f}, 6.5f, 0.7f);
        p.Scorch({13.0f, 52.0f}, 4.0f, 0.5f);
        p.Scorch({28.0f, 16.5f}, 3.5f, 0.5f);
        p.CrackLine({{16.5f, 35.5f}, {19.8f, 38.2f}, {18.4f, 41.5f}}, 1.1f, CRACK);
        p.CrackLine({{26.2f, 13.2f}, {28.4f, 16.5f}, {27.0f, 20.2f}}, 1.0f, CRACK);
        p.CrackLine({{27.4f, 49.0f}, {29.4f, 52.8f}, {27.6f, 56.4f}}, 1.0f, CRACK);
        p.CrackLine({{31.0f, 32.8f}, {32.8f, 36.4f}, {31.6f, 39.8f}}, 1.0f, CRACK);
        // The embers follow segments of two cracks drawn earlier, with a width of 0.7 against 1.1,
        // so a dark edge remains around the glow. Drawn before the cracks, they would be covered.
        p.CrackLine({{24.6f, 29.8f}, {23.6f, 31.6f}}, 0.7f, EMBER);
        p.CrackLine({{19.6f, 38.4f}, {18.8f, 40.2f}}, 0.7f, EMBER);
    }
}

// The fallen gunner's marks, in the frame.
void DrawFallenWounds(Painter& p) {
    p.Scorch({23.0f, 51.0f}, 6.5f, 0.75f);
    p.Scorch({7.0f, 51.0f}, 4.0f, 0.55f);
    p.Scorch({39.0f, 47.0f}, 3.5f, 0.5f);
    p.CrackLine({{16.5f, 52.0f}, {20.0f, 54.5f}, {19.0f, 57.5f}}, 1.1f, CRACK);
    p.CrackLine({{24.0f, 49.0f}, {26.5f, 52.5f}, {25.0f, 55.0f}}, 1.1f, CRACK);
    p.CrackLine({{4.0f, 54.0f}, {7.5f, 55.5f}, {6.5f, 59.0f}}, 1.0f, CRACK);
    p.CrackLine({{26.4f, 52.2f}, {25.4f, 54.2f}}, 0.7f, EMBER);
}

struct Puff {
    Vec2 centre;
    float radius;
};

// Drawn in order, each over the last: the lower puffs are the denser ones.
const Puff HURT_SMOKE[] = {{{10.5f, 8.5f}, 3.6f},
                           {{13.0f, 11.5f}, 2.6f},
                           {{8.5f, 13.5f}, 3.0f},
                           {{11.0f, 17.5f}, 2.6f},
                           {{11.5f, 22.0f}, 2.1f}};
// The column climbs from just above the fallen torso, whose top edge is at about y 48, and its
// puffs grow from 2.6 to 5 in radius on the way up.
const Puff DEAD_SMOKE[] = {{{17.0f, 14.0f}, 5.0f}, {{23.5f, 15.5f}, 4.4f}, {{19.5f, 22.0f}, 4.6f},
                           {{24.5f, 27.5f}, 4.0f}, {{21.5f, 33.5f}, 3.6f}, {{24.5f, 39.0f}, 3.2f},
                           {{22.5f, 44.0f}, 2.6f}};

void DrawSmoke(Painter& p, int damage) {
    if (damage < 2) {
        return;
    }
    const bool dead = damage >= DEAD_LEVEL;
    const Puff* puffs = dead ? DEAD_SMOKE : HURT_SMOKE;
    // The count is taken from the arrays themselves, since the pointer above no longer knows their
    // length. Puffs can be added to either list without touching the loop.
    const size_t count = dead ? std::size(DEAD_SMOKE) : std::size(HURT_SMOKE);
    // Pale wisps while hurt, thick dark smoke once dead.
    const Rgb light = dead ? Rgb{124.0f, 122.0f, 124.0f} : Rgb{168.0f, 168.0f, 174.0f};
    const Rgb dark = dead ? Rgb{66.0f, 64.0f, 68.0f} : Rgb{104.0f, 104.0f, 112.0f};
    p.SetOutline(OUTLINE, 0.0f);
    for (size_t i = 0; i < count; ++i) {
        // The gradient runs corner to corner over the puff's bounding square: a puff at (10.5,
        // 8.5) with radius 3.6 fades from (6.9, 4.9) to (14.1, 12.1).
        const Vec2 r = {puffs[i].radius, puffs[i].radius};
        p.Circle(puffs[i].centre, puffs[i].radius,
                 Lit(light, dark, puffs[i].centre - r, puffs[i].centre + r));
    }
}

// Two crossed diagonal strokes reach size pixels of the frame from the centre along each axis, and
// a near-white dot covers the crossing.
void DrawSpark(Painter& p, Vec2 c, float size) {
    p.SetOutline(OUTLINE, 0.0f);
    p.Capsule({c.x - size, c.y - size}, {c.x + size, c.y + size}, 0.35f, Paint::Solid(SPARK));
    p.Capsule({c.x - size, c.y + size}, {c.x + size, c.y - size}, 0.35f, Paint::Solid(SPARK));
    p.Circle(c, 0.65f, Paint::Solid(SPARK_CORE));
}

}  // namespace

// The values are matched to Team's fields by position: armour, light, dark, visor, rim. Reordering
// the fields would silently swap colours here and in OrangeTeam.
Team BlueTeam() {
    return {{52.0f, 118.0f, 222.0f},
            {128.0f, 188.0f, 255.0f},
            {24.0f, 54.0f, 126.0f},
            {140.0f, 242.0f, 255.0f},
            {8.0f, 14.0f, 40.0f}};
}

Team OrangeTeam() {
    return {{234.0f, 124.0f, 30.0f},
            {255.0f, 190.0f, 100.0f},
            {130.0f, 56.0f, 12.0f},
            {255.0f, 238.0f, 140.0f},
            {40.0f, 16.0f, 4.0f}};
}

void DrawGunner(Painter& p, const Team& team, int damage, const Affine& placement) {
    // Each hit dims the armour a little more; the dead gunner is greyed out.
    const float wear[] = {1.0f, 0.9f, 0.8f, 0.72f};
    // The level is used as an index without a check, so it must be 0 to 3, and a new level needs
    // its own entry in wear.
    const float dim = wear[damage];
    const bool dead = damage >= DEAD_LEVEL;
    // The filter must be in place before the body is drawn. A dead gunner's colours lose
    // saturation first and are then scaled to 72 percent; at level 1 a channel of 200 becomes 180.
    // Both values are captured by copy, so the filter doesn't refer to this function's locals.
    p.SetFilter([dim, dead](Rgb c) {
        if (dead) {
            c = Desaturate(c, 0.6f);
        }
        return ScaleRgb(c, dim);
    });
    if (dead) {
        DrawFallen(p, team, placement);
        // The wounds, and the smoke and sparks further down, are given in frame coordinates and
        // rely on this plain placement.
        p.SetTransform(placement);
        DrawFallenWounds(p);
    } else {
        p.SetTransform(placement);
        DrawStanding(p, team, damage);
        DrawWounds(p, damage);
    }
    // Clearing the filter here keeps the smoke and sparks at their own colours, so sparks stay
    // bright over dimmed armour. It also leaves the painter without a filter for the caller.
    p.SetFilter(nullptr);
    DrawSmoke(p, damage);
    if (damage == 2) {
        DrawSpark(p, {22.5f, 36.5f}, 1.4f);
        DrawSpark(p, {33.0f, 31.0f}, 1.0f);
    } else if (dead) {
        DrawSpark(p, {30.0f, 47.0f}, 1.4f);
        DrawSpark(p, {12.0f, 47.5f}, 1.0f);
    }
}

Canvas GunnerSprite(const Team& team, int damage, bool facingLeft) {
    Painter painter(GUNNER_W, GUNNER_H, 8);
    Affine placement;
    if (facingLeft) {
        // The flip comes first and the shift second, giving x' = 48 - x: the muzzle at 47.6 ends
        // up at 0.4. The flip alone would put the figure at negative x, outside the picture.
        placement =
            Affine::Translate(static_cast<float>(GUNNER_W), 0.0f) * Affine::Scale(-1.0f, 1.0f);
    }
    DrawGunner(painter, team, damage, placement);
    // Keying happens after the drawing is resolved, so the team's dark rim follows the joint
    // silhouette of body, smoke and sparks.
    return KeyedSprite(painter.Resolve(), team.rim);
}
