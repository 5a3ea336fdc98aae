/*
 * Turns text into a coverage mask by letting SDL_ttf draw it in white and keeping just the alpha
 * of the result. A font that fails to open leaves a null pointer, which IsOpen reports.
 */
#include "Text.h"

Font::Font(const std::string& path, int pointSize) : font(TTF_OpenFont(path.c_str(), pointSize)) {}

Font::~Font() {
    if (font != nullptr) {
        TTF_CloseFont(font);
    }
}

Mask Font::Render(const std::string& text) const {
    const SDL_Color white = {255, 255, 255, 0};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    if (surface == nullptr) {
        return Mask(0, 0);
    }
    Mask mask(surface->w, surface->h);
    SDL_LockSurface(surface);
    const Uint8* row = static_cast<const Uint8*>(surface->pixels);
    // Rows may be padded, so the step is the pitch in bytes, not the width.
    for (int y = 0; y < surface->h; ++y, row += surface->pitch) {
        const Uint32* pixels = reinterpret_cast<const Uint32*>(row);
        for (int x = 0; x < surface->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixels[x], surface->format, &r, &g, &b, &a);
            // Blended text carries its antialiasing in alpha: 255 becomes 1.0, 51 becomes 0.2.
            mask.Set(x, y, static_cast<float>(a) / 255.0f);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return mask;
}

int Font::Width(const std::string& text) const {
    int w = 0;
    int h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) {
        return 0;
    }
    return w;
}

int Font::Height() const {
    return TTF_FontHeight(font);
}
