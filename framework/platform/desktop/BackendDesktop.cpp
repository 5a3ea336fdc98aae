// The engine's platform calls on a desktop (X11, Windows): SDL 1.2 does
// everything the engine asks, so each call is the SDL call it stands for.
#include "platform/Backend.h"

namespace {

// Sound files load alike on every SDL, by classic SDL 1.2's rules: a WAV
// file whose samples are cut short cannot be loaded, and the RIFF header's
// size field is not checked. SDL 2 under sdl12-compat would keep what is
// there of cut samples and refuse a RIFF size smaller than the file unless
// told otherwise; it reads these settings at each load.
void JudgeWavFilesAlike() {
    static char wholeSamplesOnly[] = "SDL_WAVE_TRUNCATION=strict";
    static char anyRiffSize[] = "SDL_WAVE_RIFF_CHUNK_SIZE=ignore";
    SDL_putenv(wholeSamplesOnly);
    SDL_putenv(anyRiffSize);
}

}  // namespace

namespace Platform {

// SDL makes the icon's mask from the colour key and keeps its own copy.
bool SetWindowIcon(const char* file) {
    SDL_Surface* icon = SDL_LoadBMP(file);
    if (icon == nullptr) {
        return false;
    }
    SDL_SetColorKey(icon, SDL_SRCCOLORKEY, SDL_MapRGB(icon->format, 255, 0, 255));
    SDL_WM_SetIcon(icon, nullptr);
    SDL_FreeSurface(icon);
    return true;
}

SDL_Surface* SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags) {
    return SDL_SetVideoMode(width, height, bitsPerPixel, flags);
}

SDL_Surface* ConvertForScreen(SDL_Surface* loaded) {
    return SDL_DisplayFormat(loaded);
}

// Without SDL_RLEACCEL: the engine's own colour-key blit copies such surfaces.
void ApplyColorKey(SDL_Surface* surface, Uint32 key) {
    SDL_SetColorKey(surface, SDL_SRCCOLORKEY, key);
}

Uint8* KeyState(int* numKeys) {
    return SDL_GetKeyState(numKeys);
}

void YieldAfterFlip(Uint32 /*elapsed*/, Uint32 /*budget*/) {}

bool SaveScreenshot(SDL_Surface* surface, std::FILE* file, const char* /*name*/) {
    SDL_RWops* stream = SDL_RWFromFP(file, 0);
    return stream != nullptr && SDL_SaveBMP_RW(surface, stream, 1) == 0;
}

TTF_Font* OpenFont(const char* file, int size) {
    return TTF_OpenFont(file, size);
}

int OpenAudio(int frequency, Uint16 format, int channels, int chunkSize) {
    return Mix_OpenAudio(frequency, format, channels, chunkSize);
}

// The mixer closes the stream itself, also when decoding fails.
Mix_Chunk* LoadSound(const char* file) {
    JudgeWavFilesAlike();
    SDL_RWops* stream = SDL_RWFromFile(file, "rb");
    return stream != nullptr ? Mix_LoadWAV_RW(stream, 1) : nullptr;
}

int SetGamma(float red, float green, float blue) {
    return SDL_SetGamma(red, green, blue);
}

}  // namespace Platform
