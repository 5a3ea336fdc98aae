/*
 * Paints the example game's pictures from hard-coded shapes and computes its one sound from sine
 * waves. The background is written pixel by pixel onto a canvas, while the lantern and the moth
 * frames go through a Painter, whose resolved layer KeyedSprite turns into a colour-keyed canvas.
 * No state outlives a call, and the random specks come from a fixed seed.
 */
#include "Example.h"

#include <cmath>

#include "Geometry.h"
#include "Painter.h"
#include "Random.h"
#include "Sound.h"

namespace {

const float TWO_PI_F = 6.28318531f;
const int SUPERSAMPLE = 8;

// One moth frame: a body and two pairs of wings whose span follows open,
// 0 (folded) to 1 (spread).
Layer MothFrame(float open) {
    const float c = MOTH_SIZE / 2.0f;
    Painter painter(MOTH_SIZE, MOTH_SIZE, SUPERSAMPLE);
    painter.SetOutline({60.0f, 44.0f, 30.0f}, 0.8f);
    const Paint wing = Paint::Linear({236.0f, 214.0f, 170.0f}, {0.0f, 6.0f},
                                     {168.0f, 130.0f, 92.0f}, {0.0f, 26.0f});
    // The span runs from 3 to 12. An upper wing's centre offset equals its half-width, so it
    // starts at the middle line and ends 1.2 spans out: 14.4 at full spread, inside the half frame
    // of 16. Raising the factor 9 soon pushes the wings out of the frame.
    const float span = 3.0f + 9.0f * open;
    painter.Ellipse({c - span * 0.6f, c - 3.0f}, span * 0.6f, 7.0f, wing);
    painter.Ellipse({c + span * 0.6f, c - 3.0f}, span * 0.6f, 7.0f, wing);
    painter.Ellipse({c - span * 0.45f, c + 5.0f}, span * 0.45f, 5.0f, wing);
    painter.Ellipse({c + span * 0.45f, c + 5.0f}, span * 0.45f, 5.0f, wing);
    // The body comes last to cover the seam where the wings meet.
    painter.Capsule({c, c - 8.0f}, {c, c + 9.0f}, 2.2f, Paint::Solid({92.0f, 70.0f, 50.0f}));
    return painter.Resolve();
}

}  // namespace

Canvas MeadowBackground() {
    Canvas canvas(MEADOW_W, MEADOW_H, {0.0f, 0.0f, 0.0f});
    const Rgb skyTop = {8.0f, 12.0f, 34.0f};
    const Rgb skyLow = {36.0f, 44.0f, 86.0f};
    const Rgb grassFar = {22.0f, 48.0f, 30.0f};
    const Rgb grassNear = {10.0f, 26.0f, 14.0f};
    for (int y = 0; y < MEADOW_H; ++y) {
        for (int x = 0; x < MEADOW_W; ++x) {
            // A gently rolling horizon a little above the middle.
            const float horizon =
                200.0f + 14.0f * std::sin(x * 0.011f) + 8.0f * std::sin(x * 0.031f);
            // The two sines move the horizon between 178 and 222, so neither divisor below can
            // reach zero and both mix weights stay within 0..1.
            if (y < horizon) {
                canvas.Set(x, y, MixRgb(skyTop, skyLow, y / horizon));
            } else {
                canvas.Set(x, y, MixRgb(grassFar, grassNear, (y - horizon) / (MEADOW_H - horizon)));
            }
        }
    }
    // One generator serves both loops, so changing the number of stars also moves the grass flecks
    // drawn after them.
    Random rng(0x1a27u);
    for (int i = 0; i < 90; ++i) {
        const int x = static_cast<int>(rng.Range(0.0f, MEADOW_W));
        // Stars stop at 170, above the horizon's highest point of 178, so none lands on the grass.
        const int y = static_cast<int>(rng.Range(0.0f, 170.0f));
        canvas.Blend(x, y, {255.0f, 250.0f, 220.0f}, rng.Range(0.3f, 0.9f));
    }
    for (int i = 0; i < 1400; ++i) {
        const int x = static_cast<int>(rng.Range(0.0f, MEADOW_W));
        const int y = static_cast<int>(rng.Range(215.0f, MEADOW_H));
        canvas.Blend(x, y, {50.0f, 96.0f, 52.0f}, rng.Range(0.2f, 0.6f));
    }
    return canvas;
}

Canvas LanternSprite() {
    Painter painter(LANTERN_W, LANTERN_H, SUPERSAMPLE);
    const float c = LANTERN_W / 2.0f;
    painter.SetOutline({40.0f, 30.0f, 20.0f}, 1.0f);
    // The handle, the cap, the glass with its flame, the base.
    painter.Capsule({c - 6.0f, 6.0f}, {c + 6.0f, 6.0f}, 1.6f, Paint::Solid({90.0f, 80.0f, 70.0f}));
    painter.Box({c - 10.0f, 8.0f}, {c + 10.0f, 14.0f}, 2.0f, Paint::Solid({70.0f, 60.0f, 52.0f}));
    painter.Box(
        {c - 11.0f, 14.0f}, {c + 11.0f, 40.0f}, 3.0f,
        Paint::Linear({255.0f, 236.0f, 150.0f}, {c, 18.0f}, {240.0f, 150.0f, 40.0f}, {c, 40.0f}));
    // The outline setting holds for the shapes that follow: orange for the flame, then back to
    // brown before the base.
    painter.SetOutline({200.0f, 90.0f, 20.0f}, 0.6f);
    painter.Ellipse({c, 28.0f}, 3.5f, 7.0f, Paint::Solid({255.0f, 255.0f, 230.0f}));
    painter.SetOutline({40.0f, 30.0f, 20.0f}, 1.0f);
    painter.Box({c - 12.0f, 40.0f}, {c + 12.0f, 46.0f}, 2.0f, Paint::Solid({70.0f, 60.0f, 52.0f}));
    return KeyedSprite(painter.Resolve(), {40.0f, 30.0f, 20.0f});
}

Canvas MothStrip() {
    Canvas strip(MOTH_SIZE * MOTH_FRAMES, MOTH_SIZE, KEY_COLOR);
    const float openness[MOTH_FRAMES] = {1.0f, 0.6f, 0.2f, 0.6f};
    for (int f = 0; f < MOTH_FRAMES; ++f) {
        // Each frame is keyed on its own before being copied unblended, so key pixels stay pure
        // and a rim can't spill into the next frame.
        const Canvas frame = KeyedSprite(MothFrame(openness[f]), {60.0f, 44.0f, 30.0f});
        for (int y = 0; y < MOTH_SIZE; ++y) {
            for (int x = 0; x < MOTH_SIZE; ++x) {
                strip.Set(f * MOTH_SIZE + x, y, frame.Get(x, y));
            }
        }
    }
    return strip;
}

std::vector<float> ChimeSound() {
    const float seconds = 1.2f;
    std::vector<float> out(static_cast<size_t>(seconds * SAMPLE_RATE));
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / SAMPLE_RATE;
        // A 4 ms ramp makes the sound start from zero instead of with a click.
        const float attack = std::fmin(1.0f, t / 0.004f);
        // The upper partial starts at half strength and fades about three times as fast, leaving
        // the 880 Hz tone to ring.
        out[i] = attack * (std::sin(TWO_PI_F * 880.0f * t) * std::exp(-t / 0.35f) +
                           0.5f * std::sin(TWO_PI_F * 2392.0f * t) * std::exp(-t / 0.12f));
    }
    Normalize(out, 0.6f);
    return out;
}
