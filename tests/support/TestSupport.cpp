#include "TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

namespace test {

FrameworkSettings SmallSettings(bool audioDisabled) {
    FrameworkSettings settings;
    settings.fullscreen = false;
    settings.audioDisabled = audioDisabled;
    return settings;
}

LogCapture::LogCapture() : previous(std::cout.rdbuf(buffer.rdbuf())) {}

LogCapture::~LogCapture() {
    std::cout.rdbuf(previous);
}

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(buffer.str());
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

ScopedFramework::ScopedFramework(FrameworkSettings settings) : instance(new Framework(&settings)) {}

ScopedFramework::~ScopedFramework() {
    delete instance;
}

namespace {
Uint32 fakeNow = 0;
Uint32 FakeTicks() {
    return fakeNow;
}
}  // namespace

FakeClock::FakeClock(Uint32 start) {
    fakeNow = start;
    Framework::SetTickSource(FakeTicks);
}

FakeClock::~FakeClock() {
    Framework::SetTickSource(nullptr);
}

void FakeClock::Set(Uint32 ms) {
    fakeNow = ms;
}

void FakeClock::Advance(Uint32 ms) {
    fakeNow += ms;
}

Uint32 FakeClock::Now() const {
    return fakeNow;
}

void SetKey(SDLKey key, bool down) {
    int numKeys = 0;
    Uint8* keys = SDL_GetKeyState(&numKeys);
    if (key < numKeys) {
        keys[key] = down ? 1 : 0;
    }
}

void ReleaseAllKeys() {
    int numKeys = 0;
    Uint8* keys = SDL_GetKeyState(&numKeys);
    for (int i = 0; i < numKeys; ++i) {
        keys[i] = 0;
    }
}

void LogToStderr() {
    std::cout.rdbuf(std::cerr.rdbuf());
}

std::string Literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string FatalPattern(const std::string& before, const std::string& message) {
    return Literal(before + "[Error box] " + message + "\nError:\n" + message);
}

void ExpectFatal(const std::function<void()>& statement, const std::string& before,
                 const std::string& message) {
    EXPECT_EXIT(
        {
            LogToStderr();
            statement();
        },
        testing::ExitedWithCode(1), FatalPattern(before, message));
}

}  // namespace test

// --- Surfaces, the screen and the mixer -------------------------------------

namespace test {

SDL_Surface* MakeSurface(int w, int h, SDL_Color colour) {
    const SDL_PixelFormat* format = framework->GetScreen()->format;
    SDL_Surface* surface =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, format->BitsPerPixel, format->Rmask,
                             format->Gmask, format->Bmask, format->Amask);
    if (surface != nullptr) {
        FillArea(surface, 0, 0, w, h, colour);
    }
    return surface;
}

void FillArea(SDL_Surface* surface, int x, int y, int w, int h, SDL_Color colour) {
    SDL_Rect area = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                     static_cast<Uint16>(h)};
    SDL_FillRect(surface, &area, SDL_MapRGB(surface->format, colour.r, colour.g, colour.b));
}

SDL_Surface* MakeStrip(const SDL_Color* colours, int frames, int frameSize, int extraColumns,
                       int extraRows, SDL_Color leftover) {
    SDL_Surface* strip =
        MakeSurface(frames * frameSize + extraColumns, frameSize + extraRows, leftover);
    for (int i = 0; strip != nullptr && i < frames; ++i) {
        FillArea(strip, i * frameSize, 0, frameSize, frameSize, colours[i]);
    }
    return strip;
}

void ClearScreen() {
    framework->FillRect(nullptr, Color::black);
}

Uint32 ScreenValue(SDL_Color colour) {
    return SDL_MapRGB(framework->GetScreen()->format, colour.r, colour.g, colour.b);
}

Uint32 ScreenPixel(int x, int y) {
    SDL_Surface* screen = framework->GetScreen();
    if (x < 0 || y < 0 || x >= screen->w || y >= screen->h) {
        return 0;
    }
    SDL_LockSurface(screen);
    const Uint8* row = static_cast<const Uint8*>(screen->pixels) + y * screen->pitch;
    const int bytes = screen->format->BytesPerPixel;
    Uint32 value = 0;
    if (bytes == 4) {
        value = reinterpret_cast<const Uint32*>(row)[x];
    } else if (bytes == 2) {
        value = reinterpret_cast<const Uint16*>(row)[x];
    }
    SDL_UnlockSurface(screen);
    return value;
}

ScreenArea FindOnScreen(SDL_Color colour) {
    SDL_Surface* screen = framework->GetScreen();
    const Uint32 wanted = ScreenValue(colour);
    int left = screen->w, top = screen->h, right = -1, bottom = -1, count = 0;
    for (int y = 0; y < screen->h; ++y) {
        for (int x = 0; x < screen->w; ++x) {
            if (ScreenPixel(x, y) != wanted) {
                continue;
            }
            ++count;
            left = x < left ? x : left;
            right = x > right ? x : right;
            top = y < top ? y : top;
            bottom = y > bottom ? y : bottom;
        }
    }
    if (count == 0) {
        return ScreenArea{SDL_Rect{0, 0, 0, 0}, 0};
    }
    return ScreenArea{
        SDL_Rect{static_cast<Sint16>(left), static_cast<Sint16>(top),
                 static_cast<Uint16>(right - left + 1), static_cast<Uint16>(bottom - top + 1)},
        count};
}

TempBmp::TempBmp(SDL_Surface* surface) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir != nullptr ? dir : "/tmp") + "/quellor-test-XXXXXX.bmp";
    const int fd = mkstemps(&pattern[0], 4);
    if (fd < 0) {
        return;
    }
    close(fd);
    path = pattern;
    SDL_SaveBMP(surface, path.c_str());
}

TempBmp::~TempBmp() {
    if (!path.empty()) {
        unlink(path.c_str());
    }
}

Mix_Chunk* MakeSilentChunk() {
    // Quick-loaded chunks borrow their samples, which must outlive them.
    static Uint8 silence[4096] = {};
    return Mix_QuickLoad_RAW(silence, sizeof(silence));
}

int ChannelsPlaying(Mix_Chunk* chunk) {
    const int channels = Mix_AllocateChannels(-1);
    int count = 0;
    for (int i = 0; i < channels; ++i) {
        if (Mix_Playing(i) != 0 && Mix_GetChunk(i) == chunk) {
            ++count;
        }
    }
    return count;
}

}  // namespace test
