// The engine's platform calls in a browser, on Emscripten's SDL 1.2, which
// draws with the page's canvas and differs from the desktop's: it has no
// display format of its own, ignores colour keys, never reports the length of
// its key state, cannot write BMP files or set the gamma, ignores font files,
// and hands out stream number 0, which C sees as null.
//
// The frame loop runs on the page's only thread, so it must give the browser
// its turn after every flip: the program is built with ASYNCIFY, and the waits
// below suspend it until the browser resumes it.
//
// The page (packaging/web/) may offer these on the Module object, each of
// which is optional: setFullscreen(on), setGamma(red, green, blue) returning
// whether it could, offerDownload(name, bytes) and showErrorBox(title, text)
// returning a promise kept once the player has dismissed the box.
#include <emscripten.h>

#include <cstring>
#include <vector>

#include "platform/Backend.h"

namespace {

// Resolves at the next display refresh, or once msLeft milliseconds have
// passed if that comes first. The last two milliseconds are waited out
// exactly, since a timer may fire a little late and the frame loop counts
// whole milliseconds: a late wake-up would lengthen every step. A refresh
// that comes within a redraw's time of the deadline is let pass for the same
// reason; the step's next picture is shown at the refresh after.
EM_ASYNC_JS(void, WaitForDisplayOrDeadline, (int msLeft), {
    await new Promise(function(resume) {
        var redrawTime = 4;
        var deadline = Date.now() + msLeft;
        var frame = 0;
        var timer = 0;
        function finish() {
            cancelAnimationFrame(frame);
            clearTimeout(timer);
            resume();
        }
        function atRefresh() {
            if (deadline - Date.now() > redrawTime) {
                finish();
            }
        }
        function atDeadline() {
            while (Date.now() < deadline) {
            }
            finish();
        }
        frame = requestAnimationFrame(atRefresh);
        timer = setTimeout(atDeadline, Math.max(0, msLeft - 2));
    });
});

// The browser's SDL draws text with the CSS font family named like the file
// it was asked to open: register the file's font under that name, and wait
// until the browser has read it. 0 when the file is missing or no font.
EM_ASYNC_JS(int, RegisterFontFile, (const char* file), {
    var path = UTF8ToString(file);
    var family = PATH.normalize(path);
    Module['quellorFonts'] = Module['quellorFonts'] || {};
    if (Module['quellorFonts'][family]) {
        return 1;
    }
    var bytes;
    try {
        bytes = FS.readFile(path);
    } catch (e) {
        return 0;
    }
    var face = new FontFace(family, bytes);
    try {
        await face.load();
    } catch (e) {
        return 0;
    }
    document.fonts.add(face);
    Module['quellorFonts'][family] = face;
    return 1;
});

struct AudioSettings {
    int frequency;
    Uint16 format;
    int channels;
    int chunkSize;
};
AudioSettings audioSettings;

// Sounds loaded before the first key press play through <audio> elements;
// those loaded after it through Web Audio, which the browser sets up then.
EM_JS(void, OpenAudioAtFirstKey, (), {
    function open() {
        document.removeEventListener('keydown', open, true);
        if (!ABORT && !runtimeExited) {
            _quellor_open_audio_now();
        }
    }
    document.addEventListener('keydown', open, true);
});

EM_JS(void, RequestPageFullscreen, (int on), {
    if (Module['setFullscreen']) {
        Module['setFullscreen'](!!on);
    } else if (on && Module['canvas'].requestFullscreen) {
        Module['canvas'].requestFullscreen().catch(function(){});
    } else if (!on && document.fullscreenElement) {
        document.exitFullscreen().catch(function(){});
    }
});

EM_JS(int, SetPageGamma, (float red, float green, float blue),
      { return Module['setGamma'] && Module['setGamma'](red, green, blue) ? 0 : -1; });

EM_JS(void, OfferDownload, (const char* name, const Uint8* bytes, int length), {
    var copy = HEAPU8.slice(bytes, bytes + length);
    var file = UTF8ToString(name);
    if (Module['offerDownload']) {
        Module['offerDownload'](file, copy);
        return;
    }
    var link = document.createElement('a');
    function revoke() {
        URL.revokeObjectURL(link.href);
    }
    link.href = URL.createObjectURL(new Blob([copy]));
    link.download = file;
    link.click();
    setTimeout(revoke, 60000);
});

// Once the program has waited for the browser, its main and std::exit run
// inside browser callbacks, where this runtime would not end it (main's
// return is dropped) or would put the end off while media timers are pending.
// The program's end is the runtime's end: the page's onExit hears the status
// (and its onAbort of a crash).
EM_JS(void, EndRuntimeWithProgram, (), {
    function end(status) {
        if (ABORT || runtimeExited) {
            return;
        }
        runtimeKeepaliveCounter = 0;
        try {
            _exit(status);
        } catch (e) {
            if (!(e instanceof ExitStatus)) {
                throw e;
            }
        }
    }
    function endedByExit(e) {
        if (e instanceof ExitStatus) {
            end(e.status);
        } else {
            abort(e);
        }
    }
    Asyncify.whenDone().then(end, endedByExit);
});

const bool endsWithProgram = (EndRuntimeWithProgram(), true);

void PutLittleEndian(std::vector<Uint8>* out, Uint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out->push_back(static_cast<Uint8>(value >> (8 * i)));
    }
}

// The picture as a 24-bit BMP file, as the desktop's SDL writes a 32-bit
// screen: rows bottom up, blue green red, each padded to 4 bytes.
std::vector<Uint8> EncodeBmp(SDL_Surface* surface) {
    const int rowBytes = (surface->w * 3 + 3) & ~3;
    const Uint32 imageBytes = static_cast<Uint32>(rowBytes * surface->h);
    const Uint32 headerBytes = 14 + 40;
    std::vector<Uint8> out;
    out.reserve(headerBytes + imageBytes);
    out.push_back('B');
    out.push_back('M');
    PutLittleEndian(&out, headerBytes + imageBytes, 4);
    PutLittleEndian(&out, 0, 4);
    PutLittleEndian(&out, headerBytes, 4);
    PutLittleEndian(&out, 40, 4);
    PutLittleEndian(&out, static_cast<Uint32>(surface->w), 4);
    PutLittleEndian(&out, static_cast<Uint32>(surface->h), 4);
    PutLittleEndian(&out, 1, 2);
    PutLittleEndian(&out, 24, 2);
    PutLittleEndian(&out, 0, 4);
    PutLittleEndian(&out, imageBytes, 4);
    for (int unused = 0; unused < 4; ++unused) {  // resolution and palette: none
        PutLittleEndian(&out, 0, 4);
    }

    // The browser's surfaces hold the canvas's own bytes: red, green, blue,
    // alpha.
    for (int y = surface->h - 1; y >= 0; --y) {
        const Uint8* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            out.push_back(row[x * 4 + 2]);
            out.push_back(row[x * 4 + 1]);
            out.push_back(row[x * 4]);
        }
        out.resize(out.size() + (rowBytes - surface->w * 3), 0);
    }
    return out;
}

}  // namespace

// Called by the page at the player's first key press.
extern "C" EMSCRIPTEN_KEEPALIVE void quellor_open_audio_now() {
    Mix_OpenAudio(audioSettings.frequency, audioSettings.format, audioSettings.channels,
                  audioSettings.chunkSize);
}

namespace Platform {

// The browser's full screen is the page's: the canvas keeps its size and the
// page scales it.
// The page shows its own icon (packaging/web/); the game's picture is not
// even packed for the browser.
bool SetWindowIcon(const char* /*file*/) {
    return true;
}

SDL_Surface* SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags) {
    SDL_Surface* screen = SDL_SetVideoMode(width, height, bitsPerPixel, flags & ~SDL_FULLSCREEN);
    if (screen != nullptr) {
        RequestPageFullscreen((flags & SDL_FULLSCREEN) != 0 ? 1 : 0);
    }
    return screen;
}

// Every surface of the browser's SDL is already in the canvas's own format.
SDL_Surface* ConvertForScreen(SDL_Surface* loaded) {
    return SDL_DisplayFormatAlpha(loaded);
}

// The browser's SDL blends every blit by the source's alpha and ignores
// colour keys, so the keyed pixels are made fully transparent instead.
void ApplyColorKey(SDL_Surface* surface, Uint32 key) {
    if (SDL_LockSurface(surface) != 0) {
        return;
    }
    for (int y = 0; y < surface->h; ++y) {
        Uint8* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            Uint32 pixel;
            std::memcpy(&pixel, row + x * 4, sizeof(pixel));
            if (pixel == key) {
                const Uint32 transparent = 0;
                std::memcpy(row + x * 4, &transparent, sizeof(transparent));
            }
        }
    }
    SDL_UnlockSurface(surface);
}

// SDL_GetKeyState never writes the length; the keyboard state's own call does.
Uint8* KeyState(int* numKeys) {
    return SDL_GetKeyboardState(numKeys);
}

void YieldAfterFlip(Uint32 elapsed, Uint32 budget) {
    WaitForDisplayOrDeadline(elapsed < budget ? static_cast<int>(budget - elapsed) : 0);
}

bool SaveScreenshot(SDL_Surface* surface, std::FILE* file, const char* name) {
    if (SDL_LockSurface(surface) != 0) {
        return false;
    }
    const std::vector<Uint8> bmp = EncodeBmp(surface);
    SDL_UnlockSurface(surface);
    if (std::fwrite(bmp.data(), 1, bmp.size(), file) != bmp.size()) {
        return false;
    }
    OfferDownload(name, bmp.data(), static_cast<int>(bmp.size()));
    return true;
}

TTF_Font* OpenFont(const char* file, int size) {
    if (RegisterFontFile(file) == 0) {
        return nullptr;
    }
    return TTF_OpenFont(file, size);
}

int OpenAudio(int frequency, Uint16 format, int channels, int chunkSize) {
    audioSettings = AudioSettings{frequency, format, channels, chunkSize};
    OpenAudioAtFirstKey();
    return 0;
}

// Mix_LoadWAV keeps the stream to itself, so its number never reaches C.
Mix_Chunk* LoadSound(const char* file) {
    return Mix_LoadWAV(file);
}

int SetGamma(float red, float green, float blue) {
    return SetPageGamma(red, green, blue);
}

}  // namespace Platform
