/*
 * Rasterises shapes by walking the samples in a shape's bounding box, mapping each sample centre
 * back to the local frame and asking a signed distance function whether it lies inside. The shapes
 * hand their own box and function to Fill, while Scorch recolours existing samples through Shade.
 * Both work on the same sample colours and painted flags, and a later shape overwrites an earlier
 * one. Transform, outline and filter act at the moment of drawing, so they must be set before the
 * shape they are meant for. Resolve averages samples into pixels without changing them.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Projects p onto the line from p0 to p1. With p0 = (0, 0), p1 = (10, 0) and p = (4, 7), t is 40 /
// 100 = 0.4. The clamp extends the end colours beyond both points, and coinciding points give
// plain from instead of a division by zero.
Rgb Paint::At(Vec2 p) const {
    const Vec2 axis = p1 - p0;
    const float len2 = Dot(axis, axis);
    float t = len2 > 0.0f ? Dot(p - p0, axis) / len2 : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return MixRgb(from, to, t);
}

// The painted flags take their length from samples, so samples must stay declared before painted
// in the class. The cast comes first in the product to make the whole multiplication run in
// size_t.
Painter::Painter(int width, int height, int supersample)
    : width(width),
      height(height),
      ss(supersample),
      outlineColor{0.0f, 0.0f, 0.0f},
      outlineWidth(0.0f),
      samples(static_cast<size_t>(width) * height * supersample * supersample, {0, 0, 0}),
      painted(samples.size(), 0) {}

// Keeps the inverse alongside, because bounds go from local to pixels while each sample goes from
// pixels to local. The two must always change together.
void Painter::SetTransform(const Affine& placement) {
    transform = placement;
    inverse = placement.Inverse();
}

void Painter::SetOutline(Rgb color, float width) {
    outlineColor = color;
    outlineWidth = width;
}

void Painter::SetFilter(std::function<Rgb(Rgb)> colorFilter) {
    filter = std::move(colorFilter);
}

// Gives the half-open sample range [x0, x1) by [y0, y1) that covers a local box. All four corners
// are transformed, since a turned or mirrored box may have any of them outermost.
void Painter::SampleBounds(Vec2 localMin, Vec2 localMax, int* x0, int* y0, int* x1, int* y1) const {
    const Vec2 corners[4] = {
        localMin, {localMax.x, localMin.y}, {localMin.x, localMax.y}, localMax};
    float minX = std::numeric_limits<float>::max();
    float minY = minX;
    float maxX = -minX;
    float maxY = -minX;
    for (const Vec2& corner : corners) {
        const Vec2 p = transform.Apply(corner);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // The transform yields pixels, so the bounds are multiplied by ss to count samples. One spare
    // sample on each side absorbs rounding, and the clamp keeps the loops inside the arrays; a
    // shape wholly off the grid gets an empty range.
    const int sw = width * ss;
    const int sh = height * ss;
    *x0 = std::clamp(static_cast<int>(std::floor(minX * ss)) - 1, 0, sw);
    *y0 = std::clamp(static_cast<int>(std::floor(minY * ss)) - 1, 0, sh);
    *x1 = std::clamp(static_cast<int>(std::ceil(maxX * ss)) + 1, 0, sw);
    *y1 = std::clamp(static_cast<int>(std::ceil(maxY * ss)) + 1, 0, sh);
}

// The rim is cut from the inside of the shape: with outline 2, distances above -2 and up to 0 take
// the outline colour and deeper ones the paint. Distances are local, so the rim scales with the
// transform.
void Painter::Fill(Vec2 localMin, Vec2 localMax, const Distance& distance, const Paint& paint,
                   bool onPaintedOnly, float outline) {
    const Vec2 grow = {outline, outline};
    int x0, y0, x1, y1;
    SampleBounds(localMin - grow, localMax + grow, &x0, &y0, &x1, &y1);
    const int sw = width * ss;
    const float step = 1.0f / static_cast<float>(ss);
    for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
            const size_t i = static_cast<size_t>(sy) * sw + sx;
            if (onPaintedOnly && painted[i] == 0) {
                continue;
            }
            // The half offset tests the middle of the sample. With ss = 4, sample 5 lies at 5.5 /
            // 4 = 1.375 pixels.
            const Vec2 local = inverse.Apply({(sx + 0.5f) * step, (sy + 0.5f) * step});
            const float d = distance(local);
            if (d > 0.0f) {
                continue;
            }
            // The filter runs after this choice, so it changes the rim colour as well as the
            // paint.
            Rgb c = d > -outline ? outlineColor : paint.At(local);
            if (filter) {
                c = filter(c);
            }
            samples[i] = c;
            painted[i] = 1;
        }
    }
}

// Lets apply change the colour of painted samples in place. Neither the flags nor the filter are
// involved, so coverage stays the same.
void Painter::Shade(Vec2 localMin, Vec2 localMax, const std::function<void(Vec2, Rgb&)>& apply) {
    int x0, y0, x1, y1;
    SampleBounds(localMin, localMax, &x0, &y0, &x1, &y1);
    const int sw = width * ss;
    const float step = 1.0f / static_cast<float>(ss);
    for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
            const size_t i = static_cast<size_t>(sy) * sw + sx;
            if (painted[i] != 0) {
                apply(inverse.Apply({(sx + 0.5f) * step, (sy + 0.5f) * step}), samples[i]);
            }
        }
    }
}

void Painter::Circle(Vec2 centre, float radius, const Paint& paint) {
    const Vec2 r = {radius, radius};
    Fill(
        centre - r, centre + r, [=](Vec2 p) { return Length(p - centre) - radius; }, paint, false,
        outlineWidth);
}

void Painter::Ellipse(Vec2 centre, float rx, float ry, const Paint& paint) {
    const float small = std::min(rx, ry);
    Fill(
        centre - Vec2{rx, ry}, centre + Vec2{rx, ry},
        [=](Vec2 p) {
            // Dividing by the radii turns the ellipse into a unit circle. Multiplying by the
            // smaller radius brings the result back to local units, exact along the shorter axis
            // and an approximation elsewhere.
            const Vec2 q = {(p.x - centre.x) / rx, (p.y - centre.y) / ry};
            return (Length(q) - 1.0f) * small;
        },
        paint, false, outlineWidth);
}

namespace {
// Distance from p to the nearest point of the segment. The clamp stops at the end points, and a
// segment of zero length is treated as a point.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = Dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return Length(p - (a + ab * t));
}
}  // namespace

void Painter::Capsule(Vec2 a, Vec2 b, float radius, const Paint& paint) {
    const Vec2 lo = {std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius};
    const Vec2 hi = {std::max(a.x, b.x) + radius, std::max(a.y, b.y) + radius};
    Fill(
        lo, hi, [=](Vec2 p) { return SegmentDistance(p, a, b) - radius; }, paint, false,
        outlineWidth);
}

void Painter::Box(Vec2 min, Vec2 max, float corner, const Paint& paint) {
    const Vec2 centre = (min + max) * 0.5f;
    const Vec2 half = (max - min) * 0.5f;
    Fill(
        min, max,
        [=](Vec2 p) {
            // Measures from a box shrunk by the corner radius, then takes that radius off again to
            // round the corners. For half sizes 10 and 5 and corner 2, a point 9.5 and 4.5 from
            // the centre has qx = qy = 1.5, so the distance is 2.12 - 2 = 0.12 and it falls
            // outside.
            const float qx = std::fabs(p.x - centre.x) - half.x + corner;
            const float qy = std::fabs(p.y - centre.y) - half.y + corner;
            const float outside = Length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
            return outside + std::min(std::max(qx, qy), 0.0f) - corner;
        },
        paint, false, outlineWidth);
}

// Needs at least one point. The outline closes itself from the last point to the first, and the
// distance function may hold points by reference because Fill finishes with it before returning.
void Painter::Polygon(const std::vector<Vec2>& points, const Paint& paint) {
    Vec2 lo = points.front();
    Vec2 hi = points.front();
    for (const Vec2& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    Fill(
        lo, hi,
        [&points](Vec2 p) {
            bool inside = false;
            float nearest = std::numeric_limits<float>::max();
            const size_t n = points.size();
            for (size_t i = 0, j = n - 1; i < n; j = i++) {
                const Vec2 a = points[i];
                const Vec2 b = points[j];
                // Even-odd rule: each edge crossed by a ray towards larger x flips inside. The
                // first test admits only edges whose ends lie on different sides of p.y, which
                // also keeps b.y - a.y from being zero.
                if ((a.y > p.y) != (b.y > p.y) &&
                    p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                    inside = !inside;
                }
                nearest = std::min(nearest, SegmentDistance(p, a, b));
            }
            return inside ? -nearest : nearest;
        },
        paint, false, outlineWidth);
}

// Draws each pair of neighbouring points as a rounded stroke without a rim. Fewer than two points
// draw nothing.
void Painter::CrackLine(const std::vector<Vec2>& points, float lineWidth, Rgb color) {
    for (size_t i = 1; i < points.size(); ++i) {
        const Vec2 a = points[i - 1];
        const Vec2 b = points[i];
        const float r = lineWidth * 0.5f;
        const Vec2 lo = {std::min(a.x, b.x) - r, std::min(a.y, b.y) - r};
        const Vec2 hi = {std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
        Fill(
            lo, hi, [=](Vec2 p) { return SegmentDistance(p, a, b) - r; }, Paint::Solid(color), true,
            0.0f);
    }
}

void Painter::Scorch(Vec2 centre, float radius, float strength) {
    const Vec2 r = {radius, radius};
    Shade(centre - r, centre + r, [=](Vec2 p, Rgb& c) {
        const float d = Length(p - centre) / radius;
        if (d >= 1.0f) {
            return;
        }
        // Soot is strongest in the centre and fades to nothing at the radius: halfway out the
        // falloff is 0.75, so strength 0.6 mixes in 0.45.
        const float falloff = 1.0f - d * d;
        const Rgb soot = {28.0f, 24.0f, 22.0f};
        c = MixRgb(c, soot, strength * falloff);
    });
}

// With ss = 2 and three of four samples painted, a pixel gets the mean of those three colours and
// coverage 0.75. Pixels without painted samples stay black with coverage 0.
Layer Painter::Resolve() const {
    Layer layer;
    layer.width = width;
    layer.height = height;
    layer.colors.assign(static_cast<size_t>(width) * height, {0, 0, 0});
    layer.coverage.assign(layer.colors.size(), 0.0f);
    const int sw = width * ss;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb sum = {0, 0, 0};
            int count = 0;
            for (int sy = y * ss; sy < (y + 1) * ss; ++sy) {
                for (int sx = x * ss; sx < (x + 1) * ss; ++sx) {
                    const size_t i = static_cast<size_t>(sy) * sw + sx;
                    if (painted[i] != 0) {
                        sum = {sum.r + samples[i].r, sum.g + samples[i].g, sum.b + samples[i].b};
                        ++count;
                    }
                }
            }
            const size_t o = static_cast<size_t>(y) * width + x;
            if (count > 0) {
                // The colour of the painted part alone: edges keep their own
                // colour and only the coverage tells how much of the pixel is painted.
                layer.colors[o] = ScaleRgb(sum, 1.0f / static_cast<float>(count));
                layer.coverage[o] = static_cast<float>(count) / static_cast<float>(ss * ss);
            }
        }
    }
    return layer;
}
