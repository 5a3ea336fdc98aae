/*
 * Holds pictures as floating point colours and does the blending, blurring and saving for them. A
 * Mask carries coverage without colour; it is padded and blurred, then laid on a Canvas by
 * FillMask, while Composite lays down a Layer with a colour for each pixel. Both go through Blend,
 * which clips at the canvas edge, so callers may paint partly outside. Channels use a 0 to 255
 * scale but may exceed it until SaveBmp clamps them. KeyedSprite instead turns a Layer into a
 * sprite with no partial transparency.
 */
#include "Canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

Rgb MixRgb(Rgb a, Rgb b, float t) {
    // t is not limited here: values outside 0 to 1 run past a or b, so callers clamp where that
    // matters.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb ScaleRgb(Rgb c, float s) {
    return {c.r * s, c.g * s, c.b * s};
}

Rgb Desaturate(Rgb c, float amount) {
    // The weights add up to 1, so a grey stays as it is; an amount of 1 removes all colour.
    const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return MixRgb(c, {grey, grey, grey}, amount);
}

Mask::Mask(int width, int height)
    : width(width), height(height), values(static_cast<size_t>(width) * height, 0.0f) {}

float Mask::At(int x, int y) const {
    // Outside the mask the coverage is zero, and Set drops such writes, so neither needs a range
    // check by the caller.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0.0f;
    }
    return values[static_cast<size_t>(y) * width + x];
}

void Mask::Set(int x, int y, float value) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    values[static_cast<size_t>(y) * width + x] = value;
}

namespace {
// One box pass along a line of n values spaced by stride.
void BoxLine(float* line, int n, int stride, int radius, std::vector<float>& scratch) {
    // Results go to scratch first because the running sum still has to subtract original values
    // after their positions have been computed.
    scratch.assign(static_cast<size_t>(n), 0.0f);
    float sum = 0.0f;
    // Always the full window, even where part of it lies off the line. Missing values count as
    // zero, so the line fades towards its ends.
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    for (int i = -radius; i <= radius; ++i) {
        if (i >= 0 && i < n) {
            sum += line[i * stride];
        }
    }
    for (int i = 0; i < n; ++i) {
        scratch[static_cast<size_t>(i)] = sum * norm;
        const int out = i - radius;
        const int in = i + radius + 1;
        if (out >= 0) {
            sum -= line[out * stride];
        }
        if (in < n) {
            sum += line[in * stride];
        }
    }
    for (int i = 0; i < n; ++i) {
        line[i * stride] = scratch[static_cast<size_t>(i)];
    }
}
}  // namespace

void Mask::Blur(int radius) {
    std::vector<float> scratch;
    // Three box passes come close to a Gaussian and spread the values by up to 3 * radius.
    // Whatever would spread beyond the mask is lost, so use Padded first with at least that
    // margin.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            BoxLine(&values[static_cast<size_t>(y) * width], width, 1, radius, scratch);
        }
        for (int x = 0; x < width; ++x) {
            // A column is a line of height values that lie width apart.
            BoxLine(&values[static_cast<size_t>(x)], height, width, radius, scratch);
        }
    }
}

Mask Mask::Padded(int margin) const {
    Mask out(width + 2 * margin, height + 2 * margin);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out.Set(x + margin, y + margin, At(x, y));
        }
    }
    return out;
}

Canvas::Canvas(int width, int height, Rgb fill)
    : width(width), height(height), pixels(static_cast<size_t>(width) * height, fill) {}

Rgb Canvas::Get(int x, int y) const {
    // Unlike Set and Blend this does not check the range; the caller must stay on the canvas.
    return pixels[static_cast<size_t>(y) * width + x];
}

void Canvas::Set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    pixels[static_cast<size_t>(y) * width + x] = c;
}

void Canvas::Blend(int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0.0f) {
        return;
    }
    Rgb& p = pixels[static_cast<size_t>(y) * width + x];
    // Only the upper end needs limiting, as alphas of zero or less have already returned.
    p = MixRgb(p, c, std::min(alpha, 1.0f));
}

void Canvas::FillMask(const Mask& mask, int ox, int oy,
                      const std::function<Rgb(float, float)>& paint, float opacity) {
    // Dividing by size - 1 makes paint see exactly 0 at the first pixel and 1 at the last. The
    // minimum of 1 avoids a division by zero for a mask one pixel wide or high.
    const float spanX = static_cast<float>(std::max(mask.GetW() - 1, 1));
    const float spanY = static_cast<float>(std::max(mask.GetH() - 1, 1));
    for (int y = 0; y < mask.GetH(); ++y) {
        for (int x = 0; x < mask.GetW(); ++x) {
            const float a = mask.At(x, y) * opacity;
            if (a > 0.0f) {
                Blend(ox + x, oy + y, paint(x / spanX, y / spanY), a);
            }
        }
    }
}

void Canvas::Composite(const Layer& layer, int ox, int oy) {
    for (int y = 0; y < layer.height; ++y) {
        for (int x = 0; x < layer.width; ++x) {
            const size_t i = static_cast<size_t>(y) * layer.width + x;
            // Layer colours are not multiplied by their coverage beforehand; Blend applies it
            // once, as the alpha.
            Blend(ox + x, oy + y, layer.colors[i], layer.coverage[i]);
        }
    }
}

void Canvas::Multiply(int x, int y, Rgb factor) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    Rgb& p = pixels[static_cast<size_t>(y) * width + x];
    p = {p.r * factor.r, p.g * factor.g, p.b * factor.b};
}

namespace {
Uint8 ToByte(float v) {
    // Clamped before the conversion, since tinting and scaling can push a channel above 255, which
    // would not fit in a byte.
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}
}  // namespace

bool Canvas::SaveBmp(const std::string& path) const {
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0xff0000, 0x00ff00, 0x0000ff, 0);
    if (surface == nullptr) {
        return false;
    }
    Uint8* row = static_cast<Uint8*>(surface->pixels);
    // Rows advance by the surface's pitch, which can be larger than width * 3 because of padding.
    for (int y = 0; y < height; ++y, row += surface->pitch) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = Get(x, y);
            // Little-endian 24-bit with red in the high byte: blue, green, red.
            row[x * 3 + 0] = ToByte(c.b);
            row[x * 3 + 1] = ToByte(c.g);
            row[x * 3 + 2] = ToByte(c.r);
        }
    }
    // The result is kept so that the surface is freed whether or not the file could be written.
    const bool saved = SDL_SaveBMP(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

namespace {
// Opaque sprite colours stay well away from the key, so that no blend inside
// the sprite can ever be mistaken for it.
Rgb ClearOfKey(Rgb c) {
    // Raises green for strong red and blue: 200, 50, 200 becomes 200, 90, 200. It has to run last,
    // after the rim is mixed in, as that can change the colour again.
    if (c.r > 170.0f && c.b > 170.0f && c.g < 90.0f) {
        c.g = 90.0f;
    }
    return c;
}
}  // namespace

Canvas KeyedSprite(const Layer& layer, Rgb rim) {
    Canvas sprite(layer.width, layer.height, KEY_COLOR);
    // A colour key knows only opaque or transparent, so coverage is cut at one half. Positions off
    // the layer count as empty, which makes solid pixels on its border edge pixels too.
    auto solid = [&layer](int x, int y) {
        if (x < 0 || y < 0 || x >= layer.width || y >= layer.height) {
            return false;
        }
        return layer.coverage[static_cast<size_t>(y) * layer.width + x] >= 0.5f;
    };
    for (int y = 0; y < layer.height; ++y) {
        for (int x = 0; x < layer.width; ++x) {
            if (!solid(x, y)) {
                continue;
            }
            Rgb c = layer.colors[static_cast<size_t>(y) * layer.width + x];
            // Only the four direct neighbours count, so a pixel that touches emptiness just at a
            // corner keeps its own colour.
            const bool edge =
                !solid(x - 1, y) || !solid(x + 1, y) || !solid(x, y - 1) || !solid(x, y + 1);
            if (edge) {
                c = MixRgb(c, rim, 0.65f);
            }
            sprite.Set(x, y, ClearOfKey(c));
        }
    }
    return sprite;
}
