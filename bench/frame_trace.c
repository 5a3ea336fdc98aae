/* A preload library that watches the program from outside: every screen
 * flip (SDL_Flip, SDL_UpdateRect), every main-loop step (the loop's own
 * SDL_PumpEvents) and every fill of the whole screen (SDL_FillRect without a
 * rectangle: the loading bar's background) that the program itself calls is
 * written, with the CLOCK_MONOTONIC time in nanoseconds, to the file named by
 * QUELLOR_FRAME_TRACE, one "flip NS", "step NS" or "clear NS" line each. Calls that SDL
 * makes internally (SDL_PollEvent pumping, SDL_Flip updating) are not
 * counted: only calls whose return address lies in the main executable.
 *
 * Usage: QUELLOR_FRAME_TRACE=trace.txt LD_PRELOAD=libquellor-frame-trace.so quellor
 * Nothing in the program changes; without the variable nothing is written.
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <time.h>

static FILE* trace;
static int traceOpened;

static void Record(const char* kind, void* caller) {
    Dl_info info;
    Dl_info self;
    if (!traceOpened) {
        const char* path = getenv("QUELLOR_FRAME_TRACE");
        traceOpened = 1;
        trace = path != NULL ? fopen(path, "w") : NULL;
    }
    if (trace == NULL || dladdr(caller, &info) == 0) {
        return;
    }
    /* The main executable's program headers lie in its own image. */
    if (dladdr((void*)getauxval(AT_PHDR), &self) == 0 || info.dli_fbase != self.dli_fbase) {
        return;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(trace, "%s %lld\n", kind, (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
}

__attribute__((destructor)) static void CloseTrace(void) {
    if (trace != NULL) {
        fclose(trace);
        trace = NULL;
    }
}

int SDL_Flip(SDL_Surface* screen) {
    static int (*real)(SDL_Surface*);
    if (real == NULL) {
        real = (int (*)(SDL_Surface*))dlsym(RTLD_NEXT, "SDL_Flip");
    }
    Record("flip", __builtin_return_address(0));
    return real(screen);
}

void SDL_UpdateRect(SDL_Surface* screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static void (*real)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32);
    if (real == NULL) {
        real = (void (*)(SDL_Surface*, Sint32, Sint32, Uint32, Uint32))dlsym(RTLD_NEXT,
                                                                             "SDL_UpdateRect");
    }
    Record("flip", __builtin_return_address(0));
    real(screen, x, y, w, h);
}

void SDL_PumpEvents(void) {
    static void (*real)(void);
    if (real == NULL) {
        real = (void (*)(void))dlsym(RTLD_NEXT, "SDL_PumpEvents");
    }
    Record("step", __builtin_return_address(0));
    real();
}

int SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color) {
    static int (*real)(SDL_Surface*, SDL_Rect*, Uint32);
    if (real == NULL) {
        real = (int (*)(SDL_Surface*, SDL_Rect*, Uint32))dlsym(RTLD_NEXT, "SDL_FillRect");
    }
    if (dstrect == NULL) {
        Record("clear", __builtin_return_address(0));
    }
    return real(dst, dstrect, color);
}
