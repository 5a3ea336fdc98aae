// The framework's media services: loading and playback, drawing and text,
// display and audio controls, screenshots and files.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <limits>

#include <SDL_image.h>

#include "ColorKeyBlit.h"
#include "Framework.h"

// --- Loading and playback ---------------------------------------------------

SDL_Surface* Framework::LoadImageA(std::string file, bool colorKey) {
    const Uint32 key =
        SDL_MapRGB(screen->format, Color::magenta.r, Color::magenta.g, Color::magenta.b);
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (loaded == nullptr) {
        Error("Can't load image: " + file + "!");
    }
    Output("Loaded image: " + file + "!");
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    FreeImage(loaded);
    if (converted == nullptr) {
        // Out of memory while converting: the caller was promised a surface.
        Error("Can't load image: " + file + "!");
    }
    if (colorKey) {
        SDL_SetColorKey(converted, SDL_SRCCOLORKEY, key);
    }
    return converted;
}

Mix_Chunk* Framework::LoadSound(std::string file) {
    if (audioDisabled || !audioOpen) {
        return nullptr;
    }
    Mix_Chunk* sound = Mix_LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1);
    if (sound == nullptr) {
        Error("Can't load sound: " + file + "!");
    }
    Output("Loaded sound: " + file + "!");
    return sound;
}

Mix_Music* Framework::LoadMusic(std::string file) {
    if (audioDisabled || !audioOpen) {
        return nullptr;
    }
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    if (music == nullptr) {
        Error("Can't load music: " + file + "!");
    }
    Output("Loaded music: " + file + "!");
    return music;
}

TTF_Font* Framework::LoadFont(std::string file, int size) {
    TTF_Font* font = TTF_OpenFont(file.c_str(), size);
    if (font == nullptr) {
        Error("Can't load font: " + file + "!");
    }
    Output("Loaded font: " + file + "!");
    return font;
}

void Framework::FreeImage(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

void Framework::PlaySoundA(Mix_Chunk* sound) const {
    if (!audioDisabled && audioOpen && sound != nullptr) {
        Mix_PlayChannelTimed(-1, sound, 0, -1);
    }
}

void Framework::PlayMusic(Mix_Music* music, bool loop) const {
    if (!audioDisabled && audioOpen && music != nullptr) {
        Mix_PlayMusic(music, loop ? -1 : 0);
    }
}

void Framework::HaltMusic() const {
    if (audioOpen) {
        Mix_HaltMusic();
    }
}

// --- Drawing, text and the frame-rate overlay --------------------------------

void Framework::SetAlpha(SDL_Surface* surface, Uint8 alpha) const {
    SDL_SetAlpha(surface, SDL_SRCALPHA | SDL_RLEACCEL, alpha);
}

void Framework::Draw(SDL_Surface* surface, int x, int y) {
    SDL_Rect dst;
    dst.x = static_cast<Sint16>(x);
    dst.y = static_cast<Sint16>(y);
    dst.w = 0;
    dst.h = 0;
    BlitColorKeyed(surface, nullptr, screen, &dst);
}

void Framework::Draw(SDL_Surface* surface, SDL_Rect* dst) {
    BlitColorKeyed(surface, nullptr, screen, dst);
}

void Framework::Draw(SDL_Surface* surface, SDL_Rect* src, SDL_Rect* dst) {
    BlitColorKeyed(surface, src, screen, dst);
}

void Framework::FillRect(SDL_Rect* rect, SDL_Color color) {
    SDL_FillRect(screen, rect, SDL_MapRGB(screen->format, color.r, color.g, color.b));
}

void Framework::DrawTextA(std::string text, int x, int y, TTF_Font* font, SDL_Color color,
                          bool blended) {
    if (font == nullptr || text.empty()) {
        return;
    }
    SDL_Surface* rendered = blended ? TTF_RenderText_Blended(font, text.c_str(), color)
                                    : TTF_RenderText_Solid(font, text.c_str(), color);
    if (rendered == nullptr) {
        return;
    }
    Draw(rendered, x, y);
    SDL_FreeSurface(rendered);
}

void Framework::DrawShadowedText(std::string text, int x, int y, TTF_Font* font, SDL_Color color,
                                 bool blended) {
    DrawTextA(text, x - 2, y - 2, font, Color::black, blended);
    DrawTextA(text, x, y, font, color, blended);
}

void Framework::SetDrawFps(bool on, TTF_Font* font) {
    drawFps = on;
    fpsFont = font;
}

void Framework::DrawFPS() {
    static char fpsStr[_MAX_STR_LENGTH];
    std::snprintf(fpsStr, sizeof(fpsStr), "Fps: %d", fps);
    DrawTextA(fpsStr, 10, 10, fpsFont, Color::black, false);
}

void Framework::Flip() {
    if (settings.doubleBuf) {
        SDL_Flip(screen);
    } else {
        SDL_UpdateRect(screen, 0, 0, screen->w, screen->h);
    }
}

void Framework::SetNoRedraw(bool on) {
    noRedraw = on;
}

bool Framework::Coll(SDL_Rect* a, SDL_Rect* b) const {
    const int aRight = a->x + static_cast<int>(a->w);
    const int bRight = b->x + static_cast<int>(b->w);
    const int aBottom = a->y + static_cast<int>(a->h);
    const int bBottom = b->y + static_cast<int>(b->h);
    return aRight > b->x && a->x < bRight && aBottom > b->y && a->y < bBottom;
}

// PLACEHOLDER from here on: to be replaced by the real implementation.
Uint32 Framework::GetPixelColor(int, int) {
    return 0;
}
void Framework::SetPixelColor(int, int, Uint32) {}

bool Framework::IsFullscreen() const {
    return settings.fullscreen;
}
void Framework::SetFullscreen(bool) {}
void Framework::ToggleFullscreen() {}
void Framework::VidRestart() {}
void Framework::SetGamma(float, float, float) {}
void Framework::IncGamma(float) {}
void Framework::DecGamma(float) {}
bool Framework::GetAudioDisabled() const {
    return audioDisabled;
}
void Framework::SetAudioDisabled(bool) {}
void Framework::ToggleAudioDisabled() {}

void Framework::MakeScreenshot(std::string) const {}

// --- Files ------------------------------------------------------------------

bool Framework::FileExists(std::string file) const {
    std::ifstream in(file.c_str());
    return in.good();
}

int Framework::CountLinesInFile(std::string file, bool onlyLetters) {
    std::ifstream in(file.c_str());
    if (!in.good()) {
        Error("Can't load file: " + file + "!");
    }
    char line[_MAX_STR_LENGTH];
    int count = 0;
    while (!in.eof()) {
        line[0] = '\0';
        in.getline(line, sizeof(line));
        if (in.fail() && !in.eof()) {
            // A line longer than the buffer counts once, by its first
            // characters; the rest of it is skipped.
            in.clear();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        if (!onlyLetters || std::isalpha(static_cast<unsigned char>(line[0]))) {
            ++count;
        }
    }
    return count;
}
