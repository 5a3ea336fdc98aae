/*
 * Computes a looping animation of a glowing ball and joins its frames into one horizontal strip.
 * BulletFrame samples each pixel on a fine grid, takes colours from GlowAt and stores average
 * colour and coverage in a layer. KeyedSprite then turns the layer into hard-edged pixels on the
 * key colour, and BulletStrip copies them side by side.
 */
#include "BulletArt.h"

#include <algorithm>
#include <cmath>

namespace {

const float PI_F = 3.14159265f;
const int SUPERSAMPLE = 8;

// Colour of the glow at a distance from the centre, white-hot inside out to a
// deep ember at the rim; the rim stays dark so the ball melts into a dark floor.
Rgb GlowAt(float r, float core, float rim) {
    const Rgb white = {255.0f, 255.0f, 236.0f};
    const Rgb yellow = {255.0f, 226.0f, 96.0f};
    const Rgb orange = {255.0f, 140.0f, 30.0f};
    const Rgb ember = {150.0f, 40.0f, 14.0f};
    if (r <= core) {
        return white;
    }
    // Needs rim greater than core. With core 2.3 and rim 6.2, r = 4.25 gives t = 0.5, halfway
    // through the yellow to orange band: about 255, 183, 63.
    const float t = (r - core) / (rim - core);
    if (t < 0.3f) {
        return MixRgb(white, yellow, t / 0.3f);
    }
    if (t < 0.7f) {
        return MixRgb(yellow, orange, (t - 0.3f) / 0.4f);
    }
    return MixRgb(orange, ember, (t - 0.7f) / 0.3f);
}

// One frame as a layer: a pulsing ball plus four turning rays.
Layer BulletFrame(int frame) {
    // The pulse makes one full cycle over the strip and the rays a quarter turn. A cross looks the
    // same after a quarter turn, so the last frame leads back into the first without a jump.
    const float phase = 2.0f * PI_F * static_cast<float>(frame) / BULLET_FRAMES;
    const float core = 2.3f + 0.9f * std::sin(phase);
    const float rim = 6.2f + 0.5f * std::sin(phase);
    const float spin = PI_F / 2.0f * static_cast<float>(frame) / BULLET_FRAMES;
    const float centre = BULLET_SIZE / 2.0f;
    Layer layer;
    layer.width = BULLET_SIZE;
    layer.height = BULLET_SIZE;
    layer.colors.assign(BULLET_SIZE * BULLET_SIZE, {0, 0, 0});
    layer.coverage.assign(BULLET_SIZE * BULLET_SIZE, 0.0f);
    for (int y = 0; y < BULLET_SIZE; ++y) {
        for (int x = 0; x < BULLET_SIZE; ++x) {
            Rgb sum = {0, 0, 0};
            int count = 0;
            for (int sy = 0; sy < SUPERSAMPLE; ++sy) {
                for (int sx = 0; sx < SUPERSAMPLE; ++sx) {
                    const float px = x + (sx + 0.5f) / SUPERSAMPLE - centre;
                    const float py = y + (sy + 0.5f) / SUPERSAMPLE - centre;
                    const float r = std::sqrt(px * px + py * py);
                    // Distance from the nearest of the four rays (a turning cross).
                    const float angle = std::atan2(py, px) - spin;
                    // The sine is zero along four directions a quarter turn apart. Close to a ray
                    // the product is about twice the distance to it, so the limit of 0.75 gives
                    // rays roughly 0.75 pixels wide.
                    const float across = std::fabs(std::sin(2.0f * angle)) * r;
                    const bool onRay = across < 0.75f && r < rim + 1.1f;
                    if (r > rim && !onRay) {
                        continue;
                    }
                    // Ray tips reach past the rim; capping r keeps them at the ember colour before
                    // the ray's own tint is mixed in.
                    Rgb c = GlowAt(std::min(r, rim), core, rim);
                    if (onRay) {
                        const float heat = 1.0f - across / 0.75f;
                        c = MixRgb(c, {255.0f, 244.0f, 190.0f}, 0.7f * heat);
                    }
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                    ++count;
                }
            }
            if (count > 0) {
                const size_t i = static_cast<size_t>(y) * BULLET_SIZE + x;
                // Averaged over the covered samples only, so empty ones lower the coverage but do
                // not darken the colour.
                layer.colors[i] = ScaleRgb(sum, 1.0f / static_cast<float>(count));
                layer.coverage[i] = static_cast<float>(count) / (SUPERSAMPLE * SUPERSAMPLE);
            }
        }
    }
    return layer;
}

}  // namespace

Canvas BulletStrip() {
    Canvas strip(BULLET_SIZE * BULLET_FRAMES, BULLET_SIZE, KEY_COLOR);
    const Rgb rim = {90.0f, 22.0f, 8.0f};
    for (int f = 0; f < BULLET_FRAMES; ++f) {
        const Canvas frame = KeyedSprite(BulletFrame(f), rim);
        for (int y = 0; y < BULLET_SIZE; ++y) {
            for (int x = 0; x < BULLET_SIZE; ++x) {
                strip.Set(f * BULLET_SIZE + x, y, frame.Get(x, y));
            }
        }
    }
    return strip;
}
