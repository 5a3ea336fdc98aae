// Shared helpers for the unit tests: a framework on SDL's dummy drivers, the
// log captured as lines, a clock the test moves by hand, and keys pressed by
// writing SDL's key state array.
#pragma once

#include <SDL.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Framework.h"

namespace test {

// Settings for a small windowed framework; audio off unless asked for.
FrameworkSettings SmallSettings(bool audioDisabled = true);

// Captures everything Framework::Output writes while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    std::string Text() const { return buffer.str(); }
    void Clear() { buffer.str(""); }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

// A framework built for one test and destroyed with it; its log is captured.
class ScopedFramework {
public:
    explicit ScopedFramework(FrameworkSettings settings = SmallSettings());
    ~ScopedFramework();
    ScopedFramework(const ScopedFramework&) = delete;
    ScopedFramework& operator=(const ScopedFramework&) = delete;

    Framework* operator->() const { return instance; }
    Framework* get() const { return instance; }
    LogCapture& log() { return capture; }

private:
    LogCapture capture;
    Framework* instance;
};

// A tick source the test sets by hand; installed while it lives.
class FakeClock {
public:
    explicit FakeClock(Uint32 start = 1000);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(Uint32 ms);
    void Advance(Uint32 ms);
    Uint32 Now() const;
};

// Presses or releases a key in SDL's live key state array, as the event pump
// would; the framework reads that same array.
void SetKey(SDLKey key, bool down);
void ReleaseAllKeys();

// For death tests: sends the log to standard error, where the test's regular
// expression can see it. Call at the start of the statement that dies.
void LogToStderr();

// Escapes a literal text for a death test's regular expression.
std::string Literal(const std::string& text);

// For death tests: the pattern of what standard error shows when the program
// ends with message right after the log lines in before (each ending with a
// line break, or none): the error box stand-in, then "Error:" and message.
std::string FatalPattern(const std::string& before, const std::string& message);

// A death test: statement must end the program with status 1 and message,
// right after the log lines in before (as for FatalPattern).
void ExpectFatal(const std::function<void()>& statement, const std::string& before,
                 const std::string& message);

}  // namespace test

// --- Surfaces, the screen and the mixer, for drawing and sound tests --------
// These need a live framework (test::ScopedFramework).
namespace test {

// A surface in the screen's format filled with one colour, without colour key.
// The caller frees it with SDL_FreeSurface.
SDL_Surface* MakeSurface(int w, int h, SDL_Color colour);
// Fills the area (clipped to the surface) with one colour.
void FillArea(SDL_Surface* surface, int x, int y, int w, int h, SDL_Color colour);
// A horizontal strip of square frames, frame i filled with colours[i], and
// extra columns to the right and rows below filled with `leftover`.
SDL_Surface* MakeStrip(const SDL_Color* colours, int frames, int frameSize, int extraColumns,
                       int extraRows, SDL_Color leftover);
// Clears the whole screen to black.
void ClearScreen();

// Where a colour lies on the screen: the bounding box of its pixels and their
// number (0 and an empty box when it is nowhere).
struct ScreenArea {
    SDL_Rect box;
    int count;
};
ScreenArea FindOnScreen(SDL_Color colour);
// The colour of one screen pixel, as a mapped value of the screen's format.
Uint32 ScreenPixel(int x, int y);
Uint32 ScreenValue(SDL_Color colour);

// A BMP written to a fresh temporary file, removed again when this goes.
class TempBmp {
public:
    explicit TempBmp(SDL_Surface* surface);
    ~TempBmp();
    TempBmp(const TempBmp&) = delete;
    TempBmp& operator=(const TempBmp&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
};

// A short silent sound the test owns (Mix_FreeChunk it before the framework
// goes). Needs the audio device open.
Mix_Chunk* MakeSilentChunk();
// Mixer channels now playing the chunk. Pause the device first
// (SDL_PauseAudio(1)) so no sound ends while the test counts.
int ChannelsPlaying(Mix_Chunk* chunk);

}  // namespace test
