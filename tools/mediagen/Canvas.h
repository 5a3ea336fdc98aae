// Float pictures for the generator: colours, coverage masks, a painted layer
// with coverage, and the canvas that pictures are composed on and saved from.
// Every object owns its pixels; nothing is shared.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A colour with channels in 0..255, kept as floats while composing.
struct Rgb {
    float r;
    float g;
    float b;
};

Rgb MixRgb(Rgb a, Rgb b, float t);
Rgb ScaleRgb(Rgb c, float s);
// Keeps the hue's lightness but pulls the saturation towards grey by amount 0..1.
Rgb Desaturate(Rgb c, float amount);

// Coverage in 0..1 per pixel.
class Mask {
public:
    Mask(int width, int height);
    int GetW() const { return width; }
    int GetH() const { return height; }
    float At(int x, int y) const;
    void Set(int x, int y, float value);
    // Three box passes of the given radius: close to a Gaussian glow.
    void Blur(int radius);
    // A copy grown by margin pixels on each side, so a glow has room to spread.
    Mask Padded(int margin) const;

private:
    int width;
    int height;
    std::vector<float> values;
};

// Colour plus coverage, as a vector drawing resolves it.
struct Layer {
    int width = 0;
    int height = 0;
    std::vector<Rgb> colors;
    std::vector<float> coverage;
};

class Canvas {
public:
    Canvas(int width, int height, Rgb fill);
    int GetW() const { return width; }
    int GetH() const { return height; }
    Rgb Get(int x, int y) const;
    void Set(int x, int y, Rgb c);
    // Blends c over the pixel with weight alpha; positions off the canvas are skipped.
    void Blend(int x, int y, Rgb c, float alpha);
    // Colour through a mask placed at (ox, oy); paint gives the colour at a
    // position (u, v) across the mask, both in 0..1.
    void FillMask(const Mask& mask, int ox, int oy, const std::function<Rgb(float, float)>& paint,
                  float opacity);
    // A layer with anti-aliased edges over what lies below.
    void Composite(const Layer& layer, int ox, int oy);
    void Multiply(int x, int y, Rgb factor);

    // 24-bit BMP, written through SDL. False when the file can't be written.
    bool SaveBmp(const std::string& path) const;

private:
    int width;
    int height;
    std::vector<Rgb> pixels;
};

// The sprite colour key: pure magenta marks the transparent pixels.
const Rgb KEY_COLOR = {255.0f, 0.0f, 255.0f};

// Turns a layer into a sprite for the colour key: a pixel is either fully the
// sprite's (coverage of half or more) or pure key, never a blend of the two, and
// the silhouette gets a dark rim so it reads on any floor.
Canvas KeyedSprite(const Layer& layer, Rgb rim);
