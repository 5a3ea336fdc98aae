// The colour-key blit without the fast path, for targets where it never
// applies: every surface of the browser's SDL has an alpha channel, which
// carries the colour key there (see ApplyColorKey in platform/web/BackendWeb.cpp),
// so every blit is SDL's own, drawn by the canvas.
#include "ColorKeyBlit.h"

int BlitColorKeyed(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
    return SDL_UpperBlit(src, srcrect, dst, dstrect);
}

bool CanBlitColorKeyedFast(const SDL_Surface* /*src*/, const SDL_Surface* /*dst*/) {
    return false;
}
