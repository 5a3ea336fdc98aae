#include "ColorKeyBlit.h"

#include <algorithm>
#include <limits>

#if QUELLOR_HAVE_SSE2_BLIT
#include <emmintrin.h>
#endif

namespace {

// A stretch of the source along one axis.
struct Span {
    int start;
    int length;
};

// Clips one axis as SDL_UpperBlit does, in exact arithmetic: the requested
// source span to the surface, then the target to the clip rectangle, moving
// the destination position past whatever is cut off before it.
Span ClipAxis(Span source, int surfaceLength, int clipStart, int clipLength, int* position) {
    if (source.start < 0) {
        source.length += source.start;
        *position -= source.start;
        source.start = 0;
    }
    source.length = std::min(source.length, surfaceLength - source.start);
    const int cutBefore = clipStart - *position;
    if (cutBefore > 0) {
        source.length -= cutBefore;
        *position += cutBefore;
        source.start += cutBefore;
    }
    const int cutAfter = *position + source.length - clipStart - clipLength;
    if (cutAfter > 0) {
        source.length -= cutAfter;
    }
    return source;
}

// The part of the source that lands inside the destination's clip rectangle.
struct BlitArea {
    int srcX;
    int srcY;
    int w;
    int h;
};

// Returns whether anything is left to draw; x and y are where it lands.
bool ClipLikeUpperBlit(const SDL_Surface* src, const SDL_Rect* srcrect, const SDL_Rect& clip,
                       int* x, int* y, BlitArea* area) {
    const Span wantedX = srcrect != nullptr ? Span{srcrect->x, srcrect->w} : Span{0, src->w};
    const Span wantedY = srcrect != nullptr ? Span{srcrect->y, srcrect->h} : Span{0, src->h};
    const Span clippedX = ClipAxis(wantedX, src->w, clip.x, clip.w, x);
    const Span clippedY = ClipAxis(wantedY, src->h, clip.y, clip.h, y);
    *area = BlitArea{clippedX.start, clippedY.start, clippedX.length, clippedY.length};
    return clippedX.length > 0 && clippedY.length > 0;
}

// Whether a negative source offset moves the target position past what the
// 16 bits of a rectangle hold. Classic SDL 1.2 wraps such a position round
// to the far side of the screen and may draw there; SDL 2 keeps it exact.
bool LandsPastRectRange(const SDL_Rect* srcrect, const SDL_Rect& dstrect) {
    if (srcrect == nullptr) {
        return false;
    }
    const int x = dstrect.x - std::min(0, static_cast<int>(srcrect->x));
    const int y = dstrect.y - std::min(0, static_cast<int>(srcrect->y));
    const int largest = std::numeric_limits<Sint16>::max();
    return x > largest || y > largest;
}

// Whether SDL refuses any blit between the two surfaces, a locked one for
// instance. Only SDL knows: under sdl12-compat SDL_Surface::locked (private
// to SDL) stays 0 while the surface is locked. An empty blit asks it and
// draws nothing.
bool SdlRefusesBlit(SDL_Surface* src, SDL_Surface* dst) {
    SDL_Rect nothing = {0, 0, 0, 0};
    SDL_Rect target = {0, 0, 0, 0};
    return SDL_UpperBlit(src, &nothing, dst, &target) < 0;
}

void CopyRows(const SDL_Surface* src, SDL_Surface* dst, const BlitArea& area, int dstX, int dstY) {
    // Without an alpha channel SDL compares the whole 32-bit pixel with the
    // key, then rebuilds what it writes from red, green and blue alone, which
    // clears the unused byte.
    const Uint32 key = src->format->colorkey;
    const Uint32 keep = dst->format->Rmask | dst->format->Gmask | dst->format->Bmask;
    const Uint8* srcRow =
        static_cast<const Uint8*>(src->pixels) + area.srcY * src->pitch + area.srcX * 4;
    Uint8* dstRow = static_cast<Uint8*>(dst->pixels) + dstY * dst->pitch + dstX * 4;
    for (int row = 0; row < area.h; ++row) {
#if QUELLOR_HAVE_SSE2_BLIT
        CopyUnkeyedPixelsSse2(reinterpret_cast<const Uint32*>(srcRow),
                              reinterpret_cast<Uint32*>(dstRow), area.w, key, keep);
#else
        CopyUnkeyedPixels(reinterpret_cast<const Uint32*>(srcRow),
                          reinterpret_cast<Uint32*>(dstRow), area.w, key, keep);
#endif
        srcRow += src->pitch;
        dstRow += dst->pitch;
    }
}

// Locks as SDL's software blit does: the destination first, then the source;
// a failed lock skips the copy and makes the blit fail.
int CopyLocked(SDL_Surface* src, SDL_Surface* dst, const BlitArea& area, int dstX, int dstY) {
    bool okay = true;
    bool dstLocked = false;
    bool srcLocked = false;
    if (SDL_MUSTLOCK(dst)) {
        dstLocked = SDL_LockSurface(dst) == 0;
        okay = dstLocked;
    }
    if (SDL_MUSTLOCK(src)) {
        srcLocked = SDL_LockSurface(src) == 0;
        okay = okay && srcLocked;
    }
    if (okay) {
        CopyRows(src, dst, area, dstX, dstY);
    }
    if (dstLocked) {
        SDL_UnlockSurface(dst);
    }
    if (srcLocked) {
        SDL_UnlockSurface(src);
    }
    return okay ? 0 : -1;
}

bool IsOpaque32BitFormat(const SDL_PixelFormat* format) {
    return format->BitsPerPixel == 32 && format->BytesPerPixel == 4 && format->Amask == 0;
}

}  // namespace

bool CanBlitColorKeyedFast(const SDL_Surface* src, const SDL_Surface* dst) {
    if (src == nullptr || dst == nullptr || src == dst) {
        return false;
    }
    // Alpha and RLE have blitters of their own; a hardware-accelerated source
    // is blitted by the video driver.
    const Uint32 otherBlitters = SDL_SRCALPHA | SDL_RLEACCEL | SDL_RLEACCELOK | SDL_HWACCEL;
    if ((src->flags & SDL_SRCCOLORKEY) == 0 || (src->flags & otherBlitters) != 0) {
        return false;
    }
    const SDL_PixelFormat* from = src->format;
    const SDL_PixelFormat* to = dst->format;
    return IsOpaque32BitFormat(from) && IsOpaque32BitFormat(to) && from->Rmask == to->Rmask &&
           from->Gmask == to->Gmask && from->Bmask == to->Bmask;
}

int BlitColorKeyed(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
    if (src == nullptr || dst == nullptr) {
        // sdl12-compat's SDL_UpperBlit crashes here rather than failing.
        SDL_SetError("BlitColorKeyed: passed a NULL surface");
        return -1;
    }
    SDL_Rect origin = {0, 0, 0, 0};
    if (dstrect == nullptr) {
        dstrect = &origin;
    }
    const bool pastRange = LandsPastRectRange(srcrect, *dstrect);
    if (!pastRange && !CanBlitColorKeyedFast(src, dst)) {
        return SDL_UpperBlit(src, srcrect, dst, dstrect);
    }
    if (SdlRefusesBlit(src, dst)) {
        return -1;
    }
    if (pastRange) {
        dstrect->w = 0;
        dstrect->h = 0;
        return 0;
    }
    int x = dstrect->x;
    int y = dstrect->y;
    BlitArea area;
    const bool drawn = ClipLikeUpperBlit(src, srcrect, dst->clip_rect, &x, &y, &area);
    dstrect->x = static_cast<Sint16>(x);
    dstrect->y = static_cast<Sint16>(y);
    dstrect->w = static_cast<Uint16>(drawn ? area.w : 0);
    dstrect->h = static_cast<Uint16>(drawn ? area.h : 0);
    if (!drawn) {
        return 0;
    }
    return CopyLocked(src, dst, area, x, y);
}

void CopyUnkeyedPixels(const Uint32* src, Uint32* dst, int count, Uint32 key, Uint32 keep) {
    for (int i = 0; i < count; ++i) {
        const Uint32 pixel = src[i];
        if (pixel != key) {
            dst[i] = pixel & keep;
        }
    }
}

#if QUELLOR_HAVE_SSE2_BLIT
void CopyUnkeyedPixelsSse2(const Uint32* src, Uint32* dst, int count, Uint32 key, Uint32 keep) {
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    const __m128i keeps = _mm_set1_epi32(static_cast<int>(keep));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i keyed = _mm_cmpeq_epi32(pixels, keys);
        const int keyedBytes = _mm_movemask_epi8(keyed);
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        if (keyedBytes == 0) {
            // Backgrounds are mostly free of key pixels: a plain masked copy.
            _mm_storeu_si128(out, _mm_and_si128(pixels, keeps));
        } else if (keyedBytes != 0xFFFF) {
            const __m128i copied = _mm_andnot_si128(keyed, _mm_and_si128(pixels, keeps));
            const __m128i kept = _mm_and_si128(keyed, _mm_loadu_si128(out));
            _mm_storeu_si128(out, _mm_or_si128(copied, kept));
        }
    }
    CopyUnkeyedPixels(src + i, dst + i, count - i, key, keep);
}
#endif
