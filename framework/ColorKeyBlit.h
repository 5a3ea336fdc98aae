// A drop-in for SDL_UpperBlit with a fast path for the engine's everyday blit:
// a colour-keyed software surface in the destination's own 32-bit format
// without an alpha channel (what SDL_DisplayFormat gives on a 32-bit screen),
// with neither per-surface alpha nor RLE. Such blits are copied here, with the
// very pixels SDL's generic colour-key blitter would write; every other blit
// is handed to SDL_UpperBlit unchanged.
//
// The calls have two builds, and each target takes one (framework/CMakeLists.txt):
// ColorKeyBlit.cpp, with the fast path, on the desktop; ColorKeyBlitPortable.cpp,
// which hands every blit to SDL, where surfaces never fit the fast path. The
// browser's SDL gives every surface an alpha channel, which carries the colour
// key there, so a fast path would only be dead code to get wrong.
//
// Nothing is owned: both surfaces and both rectangles stay the caller's.
#pragma once

#include <SDL.h>

// Same contract as SDL_UpperBlit: a null srcrect means the whole of src, a
// null dstrect means (0, 0); the source is clipped to src and the target to
// dst's clip rectangle, and dstrect (if any) receives the rectangle actually
// drawn. When nothing is drawn, w and h are 0 and x and y are not promised.
// Returns 0, or -1 when a surface is null or SDL refuses the blit (a locked
// surface, one that cannot be locked; SDL_GetError says why).
//
// Positions are exact on every SDL: a negative source offset moves the
// target position on, and where that leaves the 16 bits of a rectangle
// nothing is drawn (classic SDL 1.2 would wrap it round to the far side and
// draw there, SDL 2 under sdl12-compat would not).
int BlitColorKeyed(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);

// Whether BlitColorKeyed copies src onto dst itself rather than through SDL.
bool CanBlitColorKeyedFast(const SDL_Surface* src, const SDL_Surface* dst);

// The row copies behind the fast path (ColorKeyBlit.cpp alone): each of the
// count source pixels that is not equal to key is written to dst masked by
// keep; the others leave dst as it was. src and dst must not overlap. The SSE2
// one is what x86-64 builds use; the plain one serves other targets and the
// SSE2 one's tail.
void CopyUnkeyedPixels(const Uint32* src, Uint32* dst, int count, Uint32 key, Uint32 keep);
#if defined(__SSE2__) || defined(_M_X64)
#define QUELLOR_HAVE_SSE2_BLIT 1
void CopyUnkeyedPixelsSse2(const Uint32* src, Uint32* dst, int count, Uint32 key, Uint32 keep);
#endif
