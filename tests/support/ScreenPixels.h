// Surfaces for drawing tests, and pixels read back from the screen or any
// surface.
//
// The makers build surfaces in the screen's format and the screen helpers
// work on framework->GetScreen(): both need a live framework
// (test::ScopedFramework). Surfaces returned belong to the caller, who frees
// them with SDL_FreeSurface. The readers take surfaces of 8 to 32 bits per
// pixel and lock them while they read.
#pragma once

#include <SDL.h>

#include <ostream>
#include <vector>

namespace test {

// --- Making surfaces ----------------------------------------------------------

// A surface in the screen's format filled with one colour, without colour key.
SDL_Surface* MakeSurface(int w, int h, SDL_Color colour);
// Fills the area (clipped to the surface) with one colour.
void FillArea(SDL_Surface* surface, int x, int y, int w, int h, SDL_Color colour);
// A horizontal strip of square frames, frame i filled with colours[i], and
// extra columns to the right and rows below filled with `leftover`.
SDL_Surface* MakeStrip(const SDL_Color* colours, int frames, int frameSize, int extraColumns,
                       int extraRows, SDL_Color leftover);
// Clears the whole screen to black.
void ClearScreen();

// --- Pixel values as the surface stores them ------------------------------------

// The value at (x, y); 0 outside the surface.
Uint32 PixelAt(SDL_Surface* surface, int x, int y);
// Every value, row by row from the top left.
std::vector<Uint32> PixelsOf(SDL_Surface* surface);
// The value the surface stores for a colour.
Uint32 PixelOf(SDL_Surface* surface, SDL_Color colour);
// PixelAt and PixelOf on the screen.
Uint32 ScreenPixel(int x, int y);
Uint32 ScreenValue(SDL_Color colour);

// Where a colour lies on the screen, found by stored value: the bounding box
// of its pixels and their number (0 and an empty box when it is nowhere).
struct ScreenArea {
    SDL_Rect box;
    int count;
};
ScreenArea FindOnScreen(SDL_Color colour);

// --- Colours as red, green and blue ------------------------------------------
// These ignore the bits a format does not use for colour, such as the fourth
// byte of a 32-bit screen, which SDL's alpha blits set.

struct Rgb {
    Uint8 r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& colour);
Rgb RgbOf(SDL_Color colour);

// The colour at (x, y) of the surface.
Rgb RgbAt(SDL_Surface* surface, int x, int y);
// How many pixels of the surface have the colour.
int CountOf(SDL_Surface* surface, Rgb colour);
// The smallest rectangle holding every pixel of the colour; w and h are 0
// when there is none.
SDL_Rect BoundsOf(SDL_Surface* surface, Rgb colour);

}  // namespace test
