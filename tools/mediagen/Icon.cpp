#include "Icon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Canvas.h"
#include "Geometry.h"
#include "Gunner.h"
#include "Painter.h"

namespace {

const int SUPERSAMPLE = 4;
// The gunners' height and top edge, as parts of the icon's size.
const float GUNNER_SCALE = 0.5f;
const float GUNNER_TOP = 0.26f;
// Height of the gun barrel in the gunner's 48 x 64 frame.
const float BARREL_Y = 38.0f;

// The tile: a rounded square of dark floor, lit a little from the top.
Layer Tile(int size) {
    const float s = static_cast<float>(size);
    Painter painter(size, size, SUPERSAMPLE);
    painter.SetOutline({70.0f, 80.0f, 108.0f}, s / 64.0f);
    painter.Box(
        {s * 0.02f, s * 0.02f}, {s * 0.98f, s * 0.98f}, s * 0.18f,
        Paint::Linear({40.0f, 46.0f, 64.0f}, {0.0f, 0.0f}, {14.0f, 16.0f, 24.0f}, {0.0f, s}));
    return painter.Resolve();
}

// The energy wall between the halves: a bright core line in a soft glow.
void PaintDivide(Canvas& canvas, float s) {
    const Rgb glow = {140.0f, 170.0f, 255.0f};
    const Rgb core = {232.0f, 240.0f, 255.0f};
    const float centre = s / 2.0f;
    const float coreHalf = std::max(0.5f, s / 90.0f);
    const float spread = s / 40.0f;
    for (int y = static_cast<int>(s * 0.1f); y < static_cast<int>(s * 0.9f); ++y) {
        for (int x = 0; x < static_cast<int>(s); ++x) {
            const float dx = std::fabs(x + 0.5f - centre);
            canvas.Blend(x, y, glow, 0.6f * std::exp(-(dx * dx) / (2.0f * spread * spread)));
            canvas.Blend(x, y, core, std::clamp(coreHalf + 0.5f - dx, 0.0f, 1.0f) * 0.9f);
        }
    }
}

// A gunner at its unhurt level, scaled to the tile, facing the other one.
void PaintGunner(Canvas& canvas, const Team& team, float s, bool facingLeft) {
    const float scale = s * GUNNER_SCALE / GUNNER_H;
    const int w = static_cast<int>(std::ceil(GUNNER_W * scale)) + 2;
    const int h = static_cast<int>(std::ceil(GUNNER_H * scale)) + 2;
    Painter painter(w, h, SUPERSAMPLE);
    Affine placement = Affine::Translate(1.0f, 1.0f) * Affine::Scale(scale, scale);
    if (facingLeft) {
        placement = Affine::Translate(1.0f + GUNNER_W * scale, 1.0f) * Affine::Scale(-scale, scale);
    }
    DrawGunner(painter, team, 0, placement);
    const int x = facingLeft ? static_cast<int>(s * 0.95f) - w : static_cast<int>(s * 0.05f);
    canvas.Composite(painter.Resolve(), x, static_cast<int>(s * GUNNER_TOP));
}

// A shot from player 1 on its way across: white-hot core in an orange glow.
void PaintShot(Canvas& canvas, float s) {
    const float cx = s * 0.44f;
    const float cy = s * (GUNNER_TOP + GUNNER_SCALE * BARREL_Y / GUNNER_H);
    const float radius = s * 0.045f;
    for (int y = 0; y < static_cast<int>(s); ++y) {
        for (int x = 0; x < static_cast<int>(s); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            canvas.Blend(x, y, {255.0f, 140.0f, 30.0f}, 0.8f * std::exp(-d * d / 2.0f));
            canvas.Blend(x, y, {255.0f, 226.0f, 96.0f}, std::clamp(1.6f - d, 0.0f, 1.0f));
            canvas.Blend(x, y, {255.0f, 255.0f, 236.0f}, std::clamp(1.0f - d * 1.4f, 0.0f, 1.0f));
        }
    }
}

}  // namespace

namespace {

// The icon's colours; coverage receives the tile's coverage, 0 to 1, per
// pixel, row by row. Edge pixels keep the tile's own colour.
Canvas PaintIcon(int size, std::vector<float>* coverage) {
    const float s = static_cast<float>(size);
    const Layer tile = Tile(size);
    Canvas colour(size, size, {0.0f, 0.0f, 0.0f});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            colour.Set(x, y, tile.colors[static_cast<size_t>(y) * size + x]);
        }
    }
    *coverage = tile.coverage;
    PaintDivide(colour, s);
    PaintGunner(colour, BlueTeam(), s, false);
    PaintGunner(colour, OrangeTeam(), s, true);
    PaintShot(colour, s);
    return colour;
}

}  // namespace

bool WriteIcon(int size, const std::string& colourPath, const std::string& alphaPath) {
    std::vector<float> coverage;
    const Canvas colour = PaintIcon(size, &coverage);
    Canvas alpha(size, size, {0.0f, 0.0f, 0.0f});
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float a = coverage[static_cast<size_t>(y) * size + x] * 255.0f;
            alpha.Set(x, y, {a, a, a});
        }
    }
    return colour.SaveBmp(colourPath) && alpha.SaveBmp(alphaPath);
}

bool WriteKeyedIcon(int size, const std::string& path) {
    std::vector<float> coverage;
    Canvas keyed = PaintIcon(size, &coverage);
    const Rgb key = {255.0f, 0.0f, 255.0f};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (coverage[static_cast<size_t>(y) * size + x] < 0.5f) {
                keyed.Set(x, y, key);
            }
        }
    }
    return keyed.SaveBmp(path);
}
