// Points and affine placements for the vector drawings of the generator.
// Pixel space has (0, 0) at the top-left corner and y downwards.
#pragma once

#include <cmath>

struct Vec2 {
    float x;
    float y;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
inline float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float Length(Vec2 a) {
    return std::sqrt(Dot(a, a));
}

// x' = a x + b y + tx, y' = c x + d y + ty.
struct Affine {
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float tx = 0.0f;
    float ty = 0.0f;

    Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // The placement is never degenerate: every drawing is scaled by a nonzero factor.
    Affine Inverse() const {
        const float det = a * d - b * c;
        Affine inv;
        inv.a = d / det;
        inv.b = -b / det;
        inv.c = -c / det;
        inv.d = a / det;
        inv.tx = -(inv.a * tx + inv.b * ty);
        inv.ty = -(inv.c * tx + inv.d * ty);
        return inv;
    }
    // The largest factor by which the placement stretches a length.
    float MaxScale() const { return std::fmax(std::sqrt(a * a + c * c), std::sqrt(b * b + d * d)); }

    static Affine Translate(float x, float y) {
        Affine m;
        m.tx = x;
        m.ty = y;
        return m;
    }
    static Affine Scale(float sx, float sy) {
        Affine m;
        m.a = sx;
        m.d = sy;
        return m;
    }
    // Positive angles turn clockwise on screen (y points down).
    static Affine Rotate(float radians) {
        Affine m;
        m.a = std::cos(radians);
        m.b = -std::sin(radians);
        m.c = std::sin(radians);
        m.d = std::cos(radians);
        return m;
    }
};

// First apply rhs, then lhs.
inline Affine operator*(const Affine& lhs, const Affine& rhs) {
    Affine m;
    m.a = lhs.a * rhs.a + lhs.b * rhs.c;
    m.b = lhs.a * rhs.b + lhs.b * rhs.d;
    m.c = lhs.c * rhs.a + lhs.d * rhs.c;
    m.d = lhs.c * rhs.b + lhs.d * rhs.d;
    m.tx = lhs.a * rhs.tx + lhs.b * rhs.ty + lhs.tx;
    m.ty = lhs.c * rhs.tx + lhs.d * rhs.ty + lhs.ty;
    return m;
}
