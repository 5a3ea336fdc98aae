// Draws filled, outlined shapes with supersampling and resolves them into a
// layer (colour plus coverage). Shapes are given in a local frame and placed
// on the pixel grid by the current transform, so one drawing can be mirrored,
// scaled, turned or laid down without changing its coordinates.
#pragma once

#include <functional>
#include <vector>

#include "Canvas.h"
#include "Geometry.h"

// A linear gradient in the local frame; from == to gives a plain colour.
struct Paint {
    Rgb from;
    Rgb to;
    Vec2 p0;
    Vec2 p1;

    static Paint Solid(Rgb c) { return {c, c, {0.0f, 0.0f}, {1.0f, 0.0f}}; }
    static Paint Linear(Rgb from, Vec2 p0, Rgb to, Vec2 p1) { return {from, to, p0, p1}; }
    Rgb At(Vec2 p) const;
};

class Painter {
public:
    Painter(int width, int height, int supersample);

    void SetTransform(const Affine& placement);
    const Affine& GetTransform() const { return transform; }
    // Every following shape gets a rim of this colour and width (local units);
    // width 0 draws none.
    void SetOutline(Rgb color, float width);
    // Colours of every following shape pass through this filter (e.g. greying a
    // dead gunner); an empty filter leaves them as they are.
    void SetFilter(std::function<Rgb(Rgb)> filter);

    void Circle(Vec2 centre, float radius, const Paint& paint);
    void Ellipse(Vec2 centre, float rx, float ry, const Paint& paint);
    void Capsule(Vec2 a, Vec2 b, float radius, const Paint& paint);
    void Box(Vec2 min, Vec2 max, float corner, const Paint& paint);
    void Polygon(const std::vector<Vec2>& points, const Paint& paint);

    // Marks that only land on what is already painted (cracks, scorch).
    void CrackLine(const std::vector<Vec2>& points, float width, Rgb color);
    void Scorch(Vec2 centre, float radius, float strength);

    Layer Resolve() const;

private:
    // Signed distance in the local frame: negative inside.
    using Distance = std::function<float(Vec2)>;
    void Fill(Vec2 localMin, Vec2 localMax, const Distance& distance, const Paint& paint,
              bool onPaintedOnly, float outline);
    void Shade(Vec2 localMin, Vec2 localMax, const std::function<void(Vec2, Rgb&)>& apply);
    void SampleBounds(Vec2 localMin, Vec2 localMax, int* x0, int* y0, int* x1, int* y1) const;

    int width;
    int height;
    int ss;
    Affine transform;
    Affine inverse;
    Rgb outlineColor;
    float outlineWidth;
    std::function<Rgb(Rgb)> filter;
    std::vector<Rgb> samples;
    std::vector<unsigned char> painted;
};
