// The colour-key blit in a browser. Every surface of the browser's SDL has an
// alpha channel, which carries the colour key there (see ApplyColorKey in
// BackendWeb.cpp), so the desktop's fast path never applies: every blit is
// SDL's own, drawn by the canvas.
#include "ColorKeyBlit.h"

int BlitColorKeyed(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect) {
    return SDL_UpperBlit(src, srcrect, dst, dstrect);
}

bool CanBlitColorKeyedFast(const SDL_Surface* /*src*/, const SDL_Surface* /*dst*/) {
    return false;
}
