// The framework's media services: loading and playback, drawing and text,
// display and audio controls, screenshots and files.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include <SDL_image.h>

#include "ColorKeyBlit.h"
#include "Framework.h"
#include "platform/Backend.h"
#include "platform/Files.h"

// --- Loading and playback ---------------------------------------------------

SDL_Surface* Framework::LoadImageA(std::string file, bool colorKey) {
    const Uint32 key =
        SDL_MapRGB(screen->format, Color::magenta.r, Color::magenta.g, Color::magenta.b);
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (loaded == nullptr) {
        Error("Can't load image: " + file + "!");
    }
    Output("Loaded image: " + file + "!");
    SDL_Surface* converted = Platform::ConvertForScreen(loaded);
    FreeImage(loaded);
    if (converted == nullptr) {
        // Out of memory while converting: the caller was promised a surface.
        Error("Can't load image: " + file + "!");
    }
    if (colorKey) {
        Platform::ApplyColorKey(converted, key);
    }
    return converted;
}

Mix_Chunk* Framework::LoadSound(std::string file) {
    if (audioDisabled || !audioOpen) {
        return nullptr;
    }
    Mix_Chunk* sound = Platform::LoadSound(file.c_str());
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
    TTF_Font* font = Platform::OpenFont(file.c_str(), size);
    if (font == nullptr) {
        Error("Can't load font: " + file + "!");
    }
    Output("Loaded font: " + file + "!");
    return font;
}

void Framework::FreeImage(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

void Framework::FreeFont(TTF_Font* font) {
    if (font == nullptr) {
        return;
    }
    textCache.Forget(font);
    TTF_CloseFont(font);
}

void Framework::SetSoundsHeld(bool held) {
    soundsHeld = held;
}

void Framework::PlaySoundA(Mix_Chunk* sound) const {
    if (!audioDisabled && !soundsHeld && audioOpen && sound != nullptr) {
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

// --- Drawing, text and the frame-rate overlay -------------------------------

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
    SDL_Surface* rendered =
        textCache.Get(font, text, color, blended ? TextKind::BLENDED : TextKind::SOLID);
    if (rendered != nullptr) {
        Draw(rendered, x, y);
    }
}

const TextCache& Framework::GetTextCache() const {
    return textCache;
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

namespace {

// Locks the screen for direct pixel access where SDL requires it, for as long
// as the guard lives. Locks nest, so a caller holding its own lock is fine.
class ScreenLock {
public:
    explicit ScreenLock(SDL_Surface* surface)
        : surface(surface), locked(!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0) {}
    ~ScreenLock() {
        if (locked && SDL_MUSTLOCK(surface)) {
            SDL_UnlockSurface(surface);
        }
    }
    ScreenLock(const ScreenLock&) = delete;
    ScreenLock& operator=(const ScreenLock&) = delete;

    bool IsLocked() const { return locked; }

private:
    SDL_Surface* surface;
    bool locked;
};

// The requested depth decides the pixel width; the surface must really have
// it, or the access would run past a row.
bool PixelDepthSupported(int bitsPerPixel, const SDL_Surface* surface) {
    return (bitsPerPixel == 16 || bitsPerPixel == 32) &&
           surface->format->BytesPerPixel * 8 == bitsPerPixel;
}

// Null outside the surface: pixel access there reads nothing and writes nothing.
Uint8* PixelAddress(SDL_Surface* surface, int x, int y) {
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        return nullptr;
    }
    return static_cast<Uint8*>(surface->pixels) + y * surface->pitch +
           x * surface->format->BytesPerPixel;
}

}  // namespace

Uint32 Framework::GetPixelColor(int x, int y) {
    if (!PixelDepthSupported(settings.scrBpp, screen)) {
        Error("Can't get pixel: Wrong bits per pixel for screen surface!");
    }
    const ScreenLock lock(screen);
    const Uint8* pixel = lock.IsLocked() ? PixelAddress(screen, x, y) : nullptr;
    if (pixel == nullptr) {
        return 0;
    }
    if (settings.scrBpp == 16) {
        Uint16 value16 = 0;
        std::memcpy(&value16, pixel, sizeof(value16));
        return value16;
    }
    Uint32 value32 = 0;
    std::memcpy(&value32, pixel, sizeof(value32));
    return value32;
}

void Framework::SetPixelColor(int x, int y, Uint32 value) {
    if (!PixelDepthSupported(settings.scrBpp, screen)) {
        Error("Can't set pixel: Wrong bits per pixel for screen surface!");
    }
    const ScreenLock lock(screen);
    Uint8* pixel = lock.IsLocked() ? PixelAddress(screen, x, y) : nullptr;
    if (pixel == nullptr) {
        return;
    }
    if (settings.scrBpp == 16) {
        const Uint16 value16 = static_cast<Uint16>(value);
        std::memcpy(pixel, &value16, sizeof(value16));
    } else {
        std::memcpy(pixel, &value, sizeof(value));
    }
}

// --- Display and audio controls ---------------------------------------------

bool Framework::IsFullscreen() const {
    return settings.fullscreen;
}

void Framework::SetFullscreen(bool on) {
    settings.fullscreen = on;
    VidRestart();
}

void Framework::ToggleFullscreen() {
    SetFullscreen(!settings.fullscreen);
}

void Framework::VidRestart() {
    if (!ApplyVideoMode()) {
        Error("Can't restart video!");
    }
}

void Framework::SetGamma(float red, float green, float blue) {
    if (Platform::SetGamma(red, green, blue) == -1) {
        Output("Warning: Setting gamma failed!");
    }
    // Kept even when the display refuses it, so the next step starts from
    // what was asked for.
    gamma.Set(red, green, blue);
}

void Framework::IncGamma(float step) {
    gamma.Inc(step);
    SetGamma(gamma.red, gamma.green, gamma.blue);
}

void Framework::DecGamma(float step) {
    gamma.Dec(step);
    SetGamma(gamma.red, gamma.green, gamma.blue);
}

const Framework::GammaValues& Framework::GetGamma() const {
    return gamma;
}

bool Framework::GetAudioDisabled() const {
    return audioDisabled;
}

void Framework::SetAudioDisabled(bool off) {
    audioDisabled = off;
    if (off) {
        // The device stays open: sounds already playing run out by themselves.
        HaltMusic();
        return;
    }
    if (audioOpen) {
        return;
    }
    if (!OpenAudio()) {
        Error("Can't open audio!");
    }
    Output("Audio initialized!");
    audioOpen = true;
}

void Framework::ToggleAudioDisabled() {
    SetAudioDisabled(!audioDisabled);
}

// --- Screenshots ------------------------------------------------------------

namespace {

const int MAX_SCREENSHOTS = 100;

enum class SaveResult { Saved, Taken, Failed };

// Writes the surface as a BMP file under a name nothing holds yet: an
// existing file, even one nobody may read, or a dangling link makes the name
// Taken and is left alone. A file left incomplete (a write or the final flush
// failed) is removed again, so that it does not take the number.
SaveResult SaveBmpAsNewFile(SDL_Surface* surface, const char* name) {
    std::FILE* file = Platform::OpenNewFile(name);
    if (file == nullptr) {
        return errno == EEXIST ? SaveResult::Taken : SaveResult::Failed;
    }
    const bool written = Platform::SaveScreenshot(surface, file, name);
    const bool closed = std::fclose(file) == 0;
    if (written && closed) {
        return SaveResult::Saved;
    }
    std::remove(name);
    return SaveResult::Failed;
}

}  // namespace

void Framework::MakeScreenshot(std::string prefix) const {
    if (!settings.filesFolder.empty()) {
        prefix = settings.filesFolder + "/" + prefix;
    }
    char name[_MAX_STR_LENGTH];
    for (int number = 1; number <= MAX_SCREENSHOTS; ++number) {
        const int length = std::snprintf(name, sizeof(name), "%s%d.bmp", prefix.c_str(), number);
        if (length < 0 || length >= static_cast<int>(sizeof(name))) {
            Output("Warning: Can't save screenshot, name too long: " + prefix + "!");
            return;
        }
        if (FileExists(name)) {
            continue;
        }
        const SaveResult result = SaveBmpAsNewFile(screen, name);
        if (result == SaveResult::Taken) {
            continue;
        }
        if (result == SaveResult::Saved) {
            Output("Screenshot made!");
        } else {
            Output(std::string("Warning: Can't save screenshot: ") + name + "!");
        }
        return;
    }
}

// --- Files ------------------------------------------------------------------

void Framework::SetUpLog(const std::string& game) {
    Platform::SetUpLogOutput(game.c_str());
}

std::string Framework::EnterDataFolder(const std::string& folder) {
    const std::string data = Platform::DataFolderBesideProgram(folder.c_str());
    if (data.empty()) {
        return "";
    }
    std::error_code failed;
    const std::string startedIn = std::filesystem::current_path(failed).string();
    std::filesystem::current_path(data, failed);
    return failed ? std::string() : startedIn;
}

std::string Framework::PlayerFilesFolder(const std::string& game) {
    return Platform::PlayerFilesFolder(game.c_str());
}

bool Framework::FileExists(std::string file) const {
    std::ifstream in(file.c_str());
    return in.good();
}

// A line longer than the buffer counts once, by its first characters, and the
// count still ends at the end of the file. A read error (a directory, say)
// ends the program as an unopenable file does, rather than spinning forever.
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
        if (in.bad()) {
            Error("Can't load file: " + file + "!");
        }
        if (in.fail() && !in.eof()) {
            in.clear();
            in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        if (!onlyLetters || std::isalpha(static_cast<unsigned char>(line[0]))) {
            ++count;
        }
    }
    return count;
}
