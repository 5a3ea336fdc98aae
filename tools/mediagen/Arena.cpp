/*
 * Builds the two 800 x 600 pictures in memory by laying opaque and blended layers over one canvas,
 * back to front, so the order of the paint calls decides what covers what. The floor sets every
 * pixel first; marks, divide, panels, figures and text then go on top of it. Text and halos are
 * made as coverage masks that are padded, blurred and filled with a colour, while key caps and
 * large gunners are drawn by a Painter and composited as layers. Fixed seeds drive the random
 * detail, and a font that fails to open costs only the parts that need it.
 */
#include "Arena.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Gunner.h"
#include "Painter.h"
#include "Random.h"
#include "Text.h"

namespace {

const float PI_F = 3.14159265f;
const int PANEL = 100;
const Rgb BLUE_MARK = {80.0f, 140.0f, 255.0f};
const Rgb ORANGE_MARK = {255.0f, 140.0f, 50.0f};

// Smooth random values on a lattice, for grime that varies across the floor.
class ValueNoise {
public:
    // Two more columns and rows than whole cells fit on the screen, because At reads the lattice
    // point to the right and below as well. With cell 64 there are 800 / 64 + 2 = 14 columns; x =
    // 799 falls in cell 12 and reads points 12 and 13, the last one.
    ValueNoise(int cell, uint32_t seed) : cell(cell), cols(SCREEN_W / cell + 2) {
        Random rng(seed);
        const int rows = SCREEN_H / cell + 2;
        values.resize(static_cast<size_t>(cols) * rows);
        for (float& v : values) {
            v = rng.Uniform() * 2.0f - 1.0f;
        }
    }
    // In -1..1.
    float At(int x, int y) const {
        // The coordinates must lie on the screen: nothing is checked here, and a larger x or y
        // would read past the lattice. The whole part picks the cell and the fraction is the
        // position inside it.
        const float fx = static_cast<float>(x) / cell;
        const float fy = static_cast<float>(y) / cell;
        const int ix = static_cast<int>(fx);
        const int iy = static_cast<int>(fy);
        const float tx = Smooth(fx - ix);
        const float ty = Smooth(fy - iy);
        const float top = Lerp(Value(ix, iy), Value(ix + 1, iy), tx);
        const float bottom = Lerp(Value(ix, iy + 1), Value(ix + 1, iy + 1), tx);
        return Lerp(top, bottom, ty);
    }

private:
    // Flat at both ends (0 gives 0, 1 gives 1, slope zero there), so the cell borders do not show
    // as creases in the noise.
    static float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * t; }
    float Value(int x, int y) const { return values[static_cast<size_t>(y) * cols + x]; }

    int cell;
    int cols;
    std::vector<float> values;
};

// The steel floor: dark gradient, each half faintly tinted to its team,
// panels with seams and rivets, grime and grain, darker towards the corners.
void PaintFloor(Canvas& canvas, uint32_t seed, float brightness) {
    // The panel shades and then the grain are drawn from this one generator, so adding or removing
    // a draw changes the grain of the pixels after it.
    Random rng(seed);
    const ValueNoise coarse(64, seed + 1);
    const ValueNoise fine(16, seed + 2);
    // One shade per panel, 8 x 7 entries, the last row being room for a part panel at the bottom.
    // The index below counts SCREEN_W / PANEL panels to a row, which relies on the width being a
    // whole multiple of PANEL.
    std::vector<float> panelShade(static_cast<size_t>((SCREEN_W / PANEL) * (SCREEN_H / PANEL + 1)));
    for (float& s : panelShade) {
        s = rng.Range(0.94f, 1.06f);
    }
    const Rgb top = {25.0f, 29.0f, 41.0f};
    const Rgb bottom = {17.0f, 20.0f, 29.0f};
    for (int y = 0; y < SCREEN_H; ++y) {
        const Rgb base = MixRgb(top, bottom, static_cast<float>(y) / SCREEN_H);
        for (int x = 0; x < SCREEN_W; ++x) {
            // Cool blue on the left, warm on the right, neutral at the divide.
            const float side = std::tanh((x - DIVIDE_X) / 140.0f);
            // tanh levels off away from the divide: at x = 400 it is 0 and leaves the base colour
            // alone, at x = 0 it is about -0.99, almost the full blue tint. The sign picks the
            // team and the size is the mixing weight.
            const Rgb tint = side < 0.0f ? MixRgb({1, 1, 1}, {0.86f, 0.98f, 1.22f}, -side)
                                         : MixRgb({1, 1, 1}, {1.22f, 0.98f, 0.84f}, side);
            Rgb c = {base.r * tint.r, base.g * tint.g, base.b * tint.b};
            const int px = x % PANEL;
            const int py = y % PANEL;
            float shade =
                panelShade[static_cast<size_t>((y / PANEL) * (SCREEN_W / PANEL) + x / PANEL)];
            // A slight slope across each panel, from 1.04 at its upper left to about 0.96 at its
            // lower right, makes the plates look separate.
            shade *= 1.04f - 0.08f * (px + py) / (2.0f * PANEL);
            // The order of these tests matters where seams cross: the dark groove wins over the
            // lit lip beside it, and both win over the half plate seam.
            if (px < 2 || py < 2) {
                shade *= 0.55f;
            } else if (px == 2 || py == 2) {
                shade *= 1.2f;
            } else if (px == PANEL / 2 || py == PANEL / 2) {
                shade *= 0.86f;  // the fainter seam of the half plates
            }
            // Rivets near each panel corner, lit from the upper left.
            for (int corner = 0; corner < 4; ++corner) {
                const float rx = (corner % 2 == 0) ? 9.0f : PANEL - 8.0f;
                const float ry = (corner / 2 == 0) ? 9.0f : PANEL - 8.0f;
                const float dx = px - rx;
                const float dy = py - ry;
                const float d = std::sqrt(dx * dx + dy * dy);
                // Full strength within 1.6 pixels of the rivet's centre, fading to nothing at 2.6.
                // The side facing the upper left gains up to 45 percent, the other loses up to 35.
                if (d < 2.6f) {
                    const float cover = std::clamp(2.6f - d, 0.0f, 1.0f);
                    shade *= 1.0f + cover * ((dx + dy < 0.0f) ? 0.45f : -0.35f);
                }
            }
            const float grime = 1.0f + 0.09f * coarse.At(x, y) + 0.04f * fine.At(x, y);
            const float grain = 1.0f + rng.Range(-0.035f, 0.035f);
            const float nx = (x - SCREEN_W / 2.0f) / (SCREEN_W / 2.0f);
            const float ny = (y - SCREEN_H / 2.0f) / (SCREEN_H / 2.0f);
            // The sum of squares is 0 at the centre and 2 in a corner, so the corners keep 1 -
            // 0.64 = 0.36 of their light.
            const float vignette = 1.0f - 0.32f * (nx * nx + ny * ny);
            c = ScaleRgb(c, shade * grime * grain * vignette * brightness);
            canvas.Set(x, y, c);
        }
    }
}

// Old blast marks, blotchy at the edge.
void PaintScorches(Canvas& canvas, uint32_t seed) {
    Random rng(seed);
    const ValueNoise blotch(8, seed + 7);
    const Rgb soot = {6.0f, 6.0f, 8.0f};
    for (int i = 0; i < 7; ++i) {
        float cx = rng.Range(40.0f, SCREEN_W - 40.0f);
        // Keeps the centres of the marks at least 50 pixels from the divide. One drawn at 380
        // moves to 480, and since the shift is to the right by the full width of the gap, none can
        // land inside it again.
        if (std::fabs(cx - DIVIDE_X) < 50.0f) {
            cx += 100.0f;
        }
        const float cy = rng.Range(40.0f, SCORE_BAR_Y - 30.0f);
        const float radius = rng.Range(14.0f, 34.0f);
        for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y) {
            for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
                const float d = std::hypot(x - cx, y - cy) / radius;
                // Pixels off the screen have to be skipped before the noise is read, as the
                // lattice covers only the screen.
                if (d >= 1.0f || x < 0 || y < 0 || x >= SCREEN_W || y >= SCREEN_H) {
                    continue;
                }
                // Between 0.3 and 1, so the noise breaks up the soot without wiping it out; the
                // strongest blend is 0.42 at the centre.
                const float edge = 0.65f + 0.35f * blotch.At(x, y);
                canvas.Blend(x, y, soot, 0.42f * (1.0f - d * d) * edge);
            }
        }
    }
}

// A ring painted on the floor of each half, with its player's numeral.
void PaintTeamMark(Canvas& canvas, const Font& numerals, int cx, int cy, Rgb color,
                   const char* numeral) {
    // The square reaches 130 pixels from the centre, enough for the outer ring, which ends at
    // 122.5.
    for (int y = cy - 130; y <= cy + 130; ++y) {
        for (int x = cx - 130; x <= cx + 130; ++x) {
            const float d = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy));
            const float outer = std::clamp(2.5f - std::fabs(d - 120.0f), 0.0f, 1.0f);
            const float angle = std::atan2(static_cast<float>(y - cy), static_cast<float>(x - cx));
            // The sine is positive for half of each of its 24 periods round the circle, which
            // gives 24 dashes with gaps of equal length.
            const bool dash = std::sin(angle * 24.0f) > 0.0f;
            const float inner = dash ? std::clamp(1.2f - std::fabs(d - 106.0f), 0.0f, 1.0f) : 0.0f;
            canvas.Blend(x, y, color, 0.13f * outer + 0.1f * inner);
        }
    }
    // The numeral is centred by the size of its rendered mask and blended at 0.065, fainter than
    // the rings, so that it stays part of the floor.
    const Mask digit = numerals.Render(numeral);
    canvas.FillMask(
        digit, cx - digit.GetW() / 2, cy - digit.GetH() / 2,
        [color](float, float) { return color; }, 0.065f);
}

// The energy wall at the divide: a dark rail, a bright core line and a glow
// that pulses along its length, with an emitter at each end.
void PaintDivide(Canvas& canvas, int yTop, int yBottom, float strength) {
    const Rgb glow = {140.0f, 170.0f, 255.0f};
    const Rgb core = {232.0f, 240.0f, 255.0f};
    for (int y = yTop; y < yBottom; ++y) {
        // Swings between 0.7 and 1, repeating every 48 rows.
        const float pulse = 0.85f + 0.15f * std::sin(y * 2.0f * PI_F / 48.0f);
        for (int x = DIVIDE_X - 40; x < DIVIDE_X + 40; ++x) {
            // The half pixel measures from the pixel's centre, so the columns on both sides of the
            // divide mirror each other: 399 and 400 are both 0.5 away.
            const float dx = x + 0.5f - DIVIDE_X;
            const float adx = std::fabs(dx);
            // The rail replaces the floor instead of blending with it, so it has to come before
            // the glow and the core. It covers 14 columns, the outermost on each side in a lighter
            // grey.
            if (adx < 7.0f) {
                canvas.Set(x, y, adx > 6.0f ? Rgb{48.0f, 52.0f, 66.0f} : Rgb{13.0f, 15.0f, 21.0f});
            }
            // A tight glow plus a wide faint one. At the edge of the loop, 39.5 pixels out, the
            // sum has dropped to about 0.003, so no cut-off shows.
            const float g =
                0.5f * std::exp(-(dx * dx) / 30.0f) + 0.22f * std::exp(-(dx * dx) / 360.0f);
            canvas.Blend(x, y, glow, g * pulse * strength);
            if (adx < 1.5f) {
                canvas.Blend(x, y, core, 0.9f * strength);
            }
        }
    }
}

// Paints an opaque 32 pixel wide housing from y0 up to but not including y1, shaded from light to
// dark, then a round glow at its middle. It goes over the end of a finished divide and hides the
// rail there.
void PaintEmitter(Canvas& canvas, int y0, int y1) {
    for (int y = y0; y < y1; ++y) {
        for (int x = DIVIDE_X - 16; x < DIVIDE_X + 16; ++x) {
            const bool border = x == DIVIDE_X - 16 || x == DIVIDE_X + 15 || y == y0 || y == y1 - 1;
            const float t = static_cast<float>(y - y0) / (y1 - y0);
            Rgb c = MixRgb({74.0f, 78.0f, 92.0f}, {34.0f, 37.0f, 46.0f}, t);
            if (border) {
                c = {12.0f, 13.0f, 18.0f};
            }
            canvas.Set(x, y, c);
        }
    }
    const float cy = (y0 + y1) / 2.0f;
    // The glow spills 12 rows beyond the housing. For the upper emitter this starts at row -12;
    // Blend ignores the rows off the canvas.
    for (int y = y0 - 12; y < y1 + 12; ++y) {
        for (int x = DIVIDE_X - 24; x < DIVIDE_X + 24; ++x) {
            const float d = std::hypot(x + 0.5f - DIVIDE_X, y + 0.5f - cy);
            canvas.Blend(x, y, {200.0f, 220.0f, 255.0f}, std::exp(-d * d / 40.0f));
        }
    }
}

// A rounded rectangle with an anti-aliased edge and border.
void PaintPanel(Canvas& canvas, float x0, float y0, float x1, float y1, float radius, Rgb fill,
                float fillAlpha, Rgb border, float borderAlpha) {
    const float cx = (x0 + x1) / 2.0f;
    const float cy = (y0 + y1) / 2.0f;
    const float hx = (x1 - x0) / 2.0f;
    const float hy = (y1 - y0) / 2.0f;
    for (int y = static_cast<int>(y0) - 1; y <= static_cast<int>(y1) + 1; ++y) {
        for (int x = static_cast<int>(x0) - 1; x <= static_cast<int>(x1) + 1; ++x) {
            // Distances are taken from the inner rectangle on which the corner circles are
            // centred. Positive qx and qy together mean a corner region; elsewhere the larger of
            // the two decides.
            const float qx = std::fabs(x + 0.5f - cx) - hx + radius;
            const float qy = std::fabs(y + 0.5f - cy) - hy + radius;
            // Signed distance to the outline, negative inside. For a panel from x0 = 24 to x1 =
            // 384 with radius 14, halfway down the side, column 24 has qx = 179.5 - 180 + 14 =
            // 13.5 and so d = -0.5; column 23 gives 0.5 and stays unpainted.
            const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) +
                            std::min(std::max(qx, qy), 0.0f) - radius;
            const float inside = std::clamp(0.5f - d, 0.0f, 1.0f);
            canvas.Blend(x, y, fill, inside * fillAlpha);
            // The border is centred one pixel inside the outline. On a straight side at whole
            // coordinates, the two outermost columns, at d = -0.5 and -1.5, each get half of it.
            const float line = std::clamp(1.0f - std::fabs(d + 1.0f), 0.0f, 1.0f);
            canvas.Blend(x, y, border, line * borderAlpha);
        }
    }
}

// Plain text with a soft drop shadow; returns its width.
int PaintText(Canvas& canvas, const Font& font, const std::string& text, int x, int y, Rgb color) {
    // Blur(1) makes three passes of radius 1 and so spreads 3 pixels, just what the padding holds.
    // The offset when filling takes the padding back and then moves the shadow 2 pixels right and
    // down.
    Mask shadow = font.Render(text).Padded(3);
    shadow.Blur(1);
    canvas.FillMask(
        shadow, x - 3 + 2, y - 3 + 2,
        [](float, float) {
            return Rgb{0, 0, 0};
        },
        0.7f);
    const Mask mask = font.Render(text);
    canvas.FillMask(
        mask, x, y, [color](float, float) { return color; }, 1.0f);
    return mask.GetW();
}

// A key cap with its label; returns its width.
int PaintKey(Canvas& canvas, const Font& font, const std::string& label, int x, int y, int h) {
    // At least as wide as high, so short labels get a square cap. PaintKeyRow computes the same
    // width for its layout; change both together or the caps and gaps no longer match.
    const int w = std::max(h, font.Width(label) + 16);
    // One spare pixel on each side leaves room for the outline of the base. Compositing at x - 1,
    // y - 1 takes that margin back, so the cap itself starts at x, y.
    Painter painter(w + 2, h + 2, 4);
    painter.SetOutline({22.0f, 24.0f, 32.0f}, 1.3f);
    painter.Box({1.0f, 1.0f}, {w + 1.0f, h + 1.0f}, 5.0f, Paint::Solid({92.0f, 97.0f, 112.0f}));
    painter.SetOutline({22.0f, 24.0f, 32.0f}, 0.0f);
    // The light face ends 4 pixels above the bottom of the dark base, and the strip left over
    // reads as the front of a raised key. The label is centred on the face, not on the whole cap.
    painter.Box({3.0f, 2.5f}, {w - 1.0f, h - 3.0f}, 4.0f,
                Paint::Linear({236.0f, 239.0f, 246.0f}, {0.0f, 2.5f}, {172.0f, 178.0f, 192.0f},
                              {0.0f, h - 3.0f}));
    canvas.Composite(painter.Resolve(), x - 1, y - 1);
    const Mask text = font.Render(label);
    canvas.FillMask(
        text, x + (w - text.GetW()) / 2, y + (h - 4 - text.GetH()) / 2 + 1,
        [](float, float) {
            return Rgb{28.0f, 30.0f, 40.0f};
        },
        1.0f);
    return w;
}

// A gunner drawn large with anti-aliased edges, a halo in its team colour and
// a shadow at its feet.
void PaintBigGunner(Canvas& canvas, const Team& team, Rgb halo, int x, int y, float scale,
                    bool facingLeft) {
    // Rounded up, plus a margin of 2 pixels on each side for the smooth edge.
    const int w = static_cast<int>(std::ceil(GUNNER_W * scale)) + 4;
    const int h = static_cast<int>(std::ceil(GUNNER_H * scale)) + 4;
    Painter painter(w, h, 4);
    Affine placement = Affine::Translate(2.0f, 2.0f) * Affine::Scale(scale, scale);
    if (facingLeft) {
        // The negative scale mirrors the figure to the left of zero, and the shift by its full
        // width brings it back: its left edge lands at 2 + GUNNER_W * scale and its right edge at
        // 2.
        placement = Affine::Translate(2.0f + GUNNER_W * scale, 2.0f) * Affine::Scale(-scale, scale);
    }
    DrawGunner(painter, team, 0, placement);
    const Layer layer = painter.Resolve();
    // An ellipse 60 by 10 pixels from its centre, darkest in the middle. It is painted ahead of
    // the halo and the figure so that the feet stand on it.
    for (int sy = -10; sy <= 10; ++sy) {
        for (int sx = -60; sx <= 60; ++sx) {
            const float d = std::hypot(sx / 60.0f, sy / 10.0f);
            canvas.Blend(x + w / 2 + sx, y + h - 5 + sy, {0, 0, 0},
                         0.55f * std::max(0.0f, 1.0f - d));
        }
    }
    // Must be at least the reach of the blur, three passes of 5 = 15 pixels; a smaller margin
    // would cut the halo off in a straight line.
    const int margin = 16;
    Mask glow(layer.width, layer.height);
    for (int py = 0; py < layer.height; ++py) {
        for (int px = 0; px < layer.width; ++px) {
            glow.Set(px, py, layer.coverage[static_cast<size_t>(py) * layer.width + px]);
        }
    }
    glow = glow.Padded(margin);
    glow.Blur(5);
    canvas.FillMask(
        glow, x - margin, y - margin, [halo](float, float) { return halo; }, 0.55f);
    canvas.Composite(layer, x, y);
}

// Centred text that glows in its own colour.
void PaintGlowingText(Canvas& canvas, const Font& font, const std::string& text, int y,
                      const std::function<Rgb(float, float)>& fill, Rgb glowColor, int blur,
                      float glowOpacity) {
    const Mask mask = font.Render(text);
    const int x = (SCREEN_W - mask.GetW()) / 2;
    // The glow spreads by 3 * blur, so four times leaves some to spare. The same margin has to
    // hold the shadow's reach of 6 pixels, which needs a blur of 2 or more.
    const int margin = blur * 4;
    Mask glow = mask.Padded(margin);
    glow.Blur(blur);
    Mask shadow = mask.Padded(margin);
    shadow.Blur(2);
    canvas.FillMask(
        shadow, x - margin + 4, y - margin + 5,
        [](float, float) {
            return Rgb{0, 0, 0};
        },
        0.8f);
    // Above the shadow and below the letters, so the glow tints the shadow while the letters keep
    // their own fill.
    canvas.FillMask(
        glow, x - margin, y - margin, [glowColor](float, float) { return glowColor; }, glowOpacity);
    canvas.FillMask(mask, x, y, fill, 1.0f);
}

// One group in a row of controls: each entry of keys becomes a cap of its own, and meaning follows
// once after the last of them.
struct KeyLabel {
    std::vector<std::string> keys;
    std::string meaning;
};

// One row of keys and what they do; returns the row's width (drawn only when draw is true).
int PaintKeyRow(Canvas& canvas, const Font& keyFont, const Font& labelFont,
                const std::vector<KeyLabel>& items, int x, int y, int keyH, bool draw) {
    // The cursor moves the same way whether or not anything is drawn, which makes a measuring call
    // agree with the drawing call. With keyH 28, four labels up to 12 pixels wide take 4 * (28 +
    // 4) = 128 pixels, and the meaning starts 4 further on.
    int cursor = x;
    for (size_t i = 0; i < items.size(); ++i) {
        for (const std::string& key : items[i].keys) {
            const int w = std::max(keyH, keyFont.Width(key) + 16);
            if (draw) {
                PaintKey(canvas, keyFont, key, cursor, y, keyH);
            }
            cursor += w + 4;
        }
        cursor += 4;
        const int labelY = y + (keyH - labelFont.Height()) / 2;
        if (draw) {
            PaintText(canvas, labelFont, items[i].meaning, cursor, labelY,
                      {206.0f, 212.0f, 226.0f});
        }
        cursor += labelFont.Width(items[i].meaning);
        // The gap goes only between groups. After the last one it would count towards the width
        // and push a centred row to the left.
        if (i + 1 < items.size()) {
            cursor += 26;
        }
    }
    return cursor - x;
}

// The two cards mirror each other: the first player's gunner stands at the left edge facing right,
// the second's at the right edge facing left, with the text on the inner or outer side
// accordingly. The panel comes first because the rest is blended over it.
void PaintPlayerCard(Canvas& canvas, const Font& title, const Font& keyFont, const Font& labelFont,
                     int x0, int x1, bool second) {
    const Team team = second ? OrangeTeam() : BlueTeam();
    const Rgb mark = second ? ORANGE_MARK : BLUE_MARK;
    const Rgb heading = second ? Rgb{255.0f, 186.0f, 110.0f} : Rgb{140.0f, 196.0f, 255.0f};
    const int y0 = 206;
    const int y1 = 424;
    PaintPanel(canvas, x0, y0, x1, y1, 14.0f, {6.0f, 8.0f, 14.0f}, 0.55f, mark, 0.7f);
    const float scale = 2.5f;
    const int gunnerW = static_cast<int>(GUNNER_W * scale);
    const int gunnerX = second ? x1 - gunnerW - 22 : x0 + 14;
    PaintBigGunner(canvas, team, mark, gunnerX, y0 + 22, scale, second);
    const int textX = second ? x0 + 24 : x0 + 160;
    PaintText(canvas, title, second ? "Player 2" : "Player 1", textX, y0 + 30, heading);
    const int keyH = 28;
    if (second) {
        PaintKeyRow(canvas, keyFont, labelFont, {{{"W", "A", "S", "D"}, "move"}}, textX, y0 + 92,
                    keyH, true);
        PaintKeyRow(canvas, keyFont, labelFont, {{{"Left Ctrl"}, "fire"}}, textX, y0 + 140, keyH,
                    true);
    } else {
        PaintKeyRow(canvas, keyFont, labelFont,
                    {{{"\u2190", "\u2191", "\u2193", "\u2192"}, "move"}}, textX, y0 + 92, keyH,
                    true);
        PaintKeyRow(canvas, keyFont, labelFont, {{{"Right Ctrl"}, "fire"}}, textX, y0 + 140, keyH,
                    true);
    }
}

// Runs the row twice: once without drawing, to learn its width, then at the x that leaves equal
// space on both sides.
void PaintCentredKeyRow(Canvas& canvas, const Font& keyFont, const Font& labelFont,
                        const std::vector<KeyLabel>& items, int y, int keyH) {
    const int width = PaintKeyRow(canvas, keyFont, labelFont, items, 0, y, keyH, false);
    PaintKeyRow(canvas, keyFont, labelFont, items, (SCREEN_W - width) / 2, y, keyH, true);
}

}  // namespace

Canvas ArenaBackground(const std::string& fontPath) {
    Canvas canvas(SCREEN_W, SCREEN_H, {0, 0, 0});
    // The floor overwrites whatever the canvas holds, so it must come first. The scorches follow
    // it and lie under the team marks and the divide.
    PaintFloor(canvas, 0x51a7u, 1.0f);
    PaintScorches(canvas, 0x2b0du);
    const Font numerals(fontPath, 150);
    // Without the font the rings are left out along with the numerals, and the rest of the floor
    // is still painted.
    if (numerals.IsOpen()) {
        PaintTeamMark(canvas, numerals, 200, 285, BLUE_MARK, "1");
        PaintTeamMark(canvas, numerals, 600, 285, ORANGE_MARK, "2");
    }
    PaintDivide(canvas, 0, SCORE_BAR_Y, 0.85f);
    // The emitters cap the two ends of the divide and so come after it; the lower one ends where
    // the score bar begins.
    PaintEmitter(canvas, 0, 14);
    PaintEmitter(canvas, SCORE_BAR_Y - 14, SCORE_BAR_Y);
    return canvas;
}

Canvas SplashPicture(const std::string& fontPath) {
    Canvas canvas(SCREEN_W, SCREEN_H, {0, 0, 0});
    PaintFloor(canvas, 0x7e11u, 0.55f);
    // Runs 10 pixels above and below the player cards. Those are painted later, so they lie over
    // the outer part of its glow and leave the gap from 384 to 416 clear.
    PaintDivide(canvas, 196, 434, 0.5f);
    const Font titleFont(fontPath, 112);
    const Font tagFont(fontPath, 18);
    const Font cardTitle(fontPath, 28);
    const Font keyFont(fontPath, 15);
    const Font labelFont(fontPath, 17);
    const Font promptFont(fontPath, 30);
    // If a single size fails to open, the picture is returned with just the floor and the divide;
    // no text or card is drawn.
    if (!titleFont.IsOpen() || !tagFont.IsOpen() || !cardTitle.IsOpen() || !keyFont.IsOpen() ||
        !labelFont.IsOpen() || !promptFont.IsOpen()) {
        return canvas;
    }
    // The title runs from the blue side's colour to the orange side's.
    PaintGlowingText(
        canvas, titleFont, "Quellor", 18,
        [](float u, float v) {
            // u runs from left to right and v from top to bottom of the title. Letters start white
            // at the top and reach the full side colour at v = 1 / 1.3, about three quarters of
            // the way down.
            const Rgb side = MixRgb({150.0f, 200.0f, 255.0f}, {255.0f, 188.0f, 110.0f}, u);
            return MixRgb({255.0f, 255.0f, 255.0f}, side, std::clamp(v * 1.3f, 0.0f, 1.0f));
        },
        {120.0f, 130.0f, 255.0f}, 7, 0.55f);
    const std::string tagline = "Two gunners. One keyboard. Three hits.";
    PaintText(canvas, tagFont, tagline, (SCREEN_W - tagFont.Width(tagline)) / 2, 162,
              {176.0f, 186.0f, 210.0f});
    PaintPlayerCard(canvas, cardTitle, keyFont, labelFont, 24, 384, false);
    PaintPlayerCard(canvas, cardTitle, keyFont, labelFont, 416, 776, true);
    PaintPanel(canvas, 24, 438, 776, 516, 12.0f, {6.0f, 8.0f, 14.0f}, 0.5f,
               {120.0f, 126.0f, 150.0f}, 0.35f);
    PaintCentredKeyRow(canvas, keyFont, labelFont,
                       {{{"Enter"}, "start / next round"}, {{"Esc"}, "leave"}}, 446, 28);
    PaintCentredKeyRow(canvas, keyFont, labelFont,
                       {{{"F1"}, "screenshot"},
                        {{"F2"}, "full screen"},
                        {{"F3", "F4"}, "gamma"},
                        {{"F5"}, "sound on/off"}},
                       481, 28);
    PaintGlowingText(
        canvas, promptFont, "Press Enter", 526,
        [](float, float v) {
            return MixRgb({255.0f, 246.0f, 170.0f}, {255.0f, 204.0f, 60.0f}, v);
        },
        {255.0f, 170.0f, 40.0f}, 5, 0.6f);
    return canvas;
}
