// Text for the generated pictures, rendered with SDL_ttf into coverage masks
// so it can be filled with gradients and given glows and shadows.
#pragma once

#include <SDL_ttf.h>

#include <string>

#include "Canvas.h"

// Owns one open font at one size; closed when destroyed.
class Font {
public:
    Font(const std::string& path, int pointSize);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool IsOpen() const { return font != nullptr; }
    // Coverage of the UTF-8 text; an empty mask if the text can't be rendered.
    Mask Render(const std::string& text) const;
    int Width(const std::string& text) const;
    int Height() const;

private:
    TTF_Font* font;
};
