/*
 * Makes coloured surfaces in the screen's own pixel format and reads pixels back, either as stored
 * values or decoded to red, green and blue. Reads go through ReadPixel while the surface is
 * locked. The searches share AreaWhere, which scans a copy taken by PixelsOf and differs only in
 * the test applied to each value. MakeSurface and the screen functions need the global framework
 * to exist.
 */
#include "ScreenPixels.h"

#include <cstring>
#include <functional>

#include "Framework.h"

namespace test {

namespace {

// The value at (x, y) of a locked surface, inside it.
Uint32 ReadPixel(const SDL_Surface* surface, int x, int y) {
    const int bytes = surface->format->BytesPerPixel;
    const Uint8* at = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * bytes;
    switch (bytes) {
        case 1:
            return at[0];
        case 2: {
            Uint16 value = 0;
            // Copied rather than read through a cast pointer, which keeps clear of the alignment
            // and aliasing rules.
            std::memcpy(&value, at, sizeof(value));
            return value;
        }
        case 3:
            // No standard integer type is three bytes wide, so the value is put together by hand:
            // on a little-endian machine the bytes 33 22 11 give 0x112233.
            return SDL_BYTEORDER == SDL_LIL_ENDIAN
                       ? static_cast<Uint32>(at[0] | at[1] << 8 | at[2] << 16)
                       : static_cast<Uint32>(at[0] << 16 | at[1] << 8 | at[2]);
        default: {
            Uint32 value = 0;
            std::memcpy(&value, at, sizeof(value));
            return value;
        }
    }
}

Rgb Decode(const SDL_PixelFormat* format, Uint32 value) {
    Rgb colour{0, 0, 0};
    SDL_GetRGB(value, format, &colour.r, &colour.g, &colour.b);
    return colour;
}

// The bounding box and number of the surface's pixels whose stored value
// matches.
ScreenArea AreaWhere(SDL_Surface* surface, const std::function<bool(Uint32)>& matches) {
    const std::vector<Uint32> pixels = PixelsOf(surface);
    // The limits start beyond the opposite edges, so the first match sets all four. Matches in
    // columns 3 and 7 alone give a width of 7 - 3 + 1 = 5.
    int left = surface->w, top = surface->h, right = -1, bottom = -1, count = 0;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            if (!matches(pixels[static_cast<size_t>(y) * surface->w + x])) {
                continue;
            }
            ++count;
            left = x < left ? x : left;
            right = x > right ? x : right;
            top = y < top ? y : top;
            bottom = y > bottom ? y : bottom;
        }
    }
    // Without a match, right - left + 1 would come out as minus the surface's width, which the
    // unsigned field cannot hold.
    if (count == 0) {
        return ScreenArea{SDL_Rect{0, 0, 0, 0}, 0};
    }
    return ScreenArea{
        SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top),
                 static_cast<Uint16>(right - left + 1), static_cast<Uint16>(bottom - top + 1)},
        count};
}

ScreenArea AreaOf(SDL_Surface* surface, Rgb colour) {
    return AreaWhere(surface,
                     [&](Uint32 value) { return Decode(surface->format, value) == colour; });
}

}  // namespace

// --- Making surfaces ----------------------------------------------------------

SDL_Surface* MakeSurface(int w, int h, SDL_Color colour) {
    // The same layout as the screen, so that a colour has the same stored value on both.
    const SDL_PixelFormat* format = framework->GetScreen()->format;
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, format->BitsPerPixel, format->Rmask,
                             format->Gmask, format->Bmask, format->Amask);
    if (surface != nullptr) {
        FillArea(surface, 0, 0, w, h, colour);
    }
    return surface;
}

void FillArea(SDL_Surface* surface, int x, int y, int w, int h, SDL_Color colour) {
    SDL_Rect area = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                     static_cast<Uint16>(h)};
    SDL_FillRect(surface, &area, PixelOf(surface, colour));
}

SDL_Surface* MakeStrip(const SDL_Color* colours, int frames, int frameSize, int extraColumns,
                       int extraRows, SDL_Color leftover) {
    // Three frames of 15 with 2 extra columns and 1 extra row make a 47 x 16 surface: the last
    // frame covers columns 30 to 44, while columns 45 and 46 and row 15 keep the leftover colour.
    // The caller owns the result, which is null if SDL could not make it.
    SDL_Surface* strip =
        MakeSurface(frames * frameSize + extraColumns, frameSize + extraRows, leftover);
    for (int i = 0; strip != nullptr && i < frames; ++i) {
        FillArea(strip, i * frameSize, 0, frameSize, frameSize, colours[i]);
    }
    return strip;
}

void ClearScreen() {
    framework->FillRect(nullptr, Color::black);
}

// --- Pixel values as the surface stores them ------------------------------------

Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
    // 0 can also be a real pixel's value, so it does not by itself mean that the point was
    // outside.
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        return 0;
    }
    SDL_LockSurface(surface);
    const Uint32 value = ReadPixel(surface, x, y);
    SDL_UnlockSurface(surface);
    return value;
}

std::vector<Uint32> PixelsOf(SDL_Surface* surface) {
    std::vector<Uint32> pixels;
    pixels.reserve(static_cast<size_t>(surface->w) * surface->h);
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            pixels.push_back(ReadPixel(surface, x, y));
        }
    }
    SDL_UnlockSurface(surface);
    return pixels;
}

Uint32 PixelOf(SDL_Surface* surface, SDL_Color colour) {
    return SDL_MapRGB(surface->format, colour.r, colour.g, colour.b);
}

Uint32 ScreenPixel(int x, int y) {
    return PixelAt(framework->GetScreen(), x, y);
}

Uint32 ScreenValue(SDL_Color colour) {
    return PixelOf(framework->GetScreen(), colour);
}

ScreenArea FindOnScreen(SDL_Color colour) {
    // The wanted colour is rounded to the screen's format here, while CountOf and BoundsOf compare
    // decoded colours exactly: red 100 in 5 bits is stored as 12, which does not decode to 100.
    const Uint32 wanted = ScreenValue(colour);
    return AreaWhere(framework->GetScreen(), [wanted](Uint32 value) { return value == wanted; });
}

// --- Colours as red, green and blue ------------------------------------------

std::ostream& operator<<(std::ostream& os, const Rgb& colour) {
    // Uint8 is a character type and would print as a character without the casts.
    return os << "(" << int(colour.r) << "," << int(colour.g) << "," << int(colour.b) << ")";
}

Rgb RgbOf(SDL_Color colour) {
    return Rgb{colour.r, colour.g, colour.b};
}

Rgb RgbAt(SDL_Surface* surface, int x, int y) {
    return Decode(surface->format, PixelAt(surface, x, y));
}

int CountOf(SDL_Surface* surface, Rgb colour) {
    return AreaOf(surface, colour).count;
}

SDL_Rect BoundsOf(SDL_Surface* surface, Rgb colour) {
    return AreaOf(surface, colour).box;
}

}  // namespace test
