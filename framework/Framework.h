// The engine's one central object: window, font engine, audio device, keyboard
// snapshot, the list of screens and the frame loop, and every media service.
//
// Exactly one Framework exists while the program runs; everything reaches it
// through the global `framework`. It owns the states added to it and deletes
// them when it is destroyed. Media it loads belong to the caller.
//
// The core (construction, log, fatal errors, states and the main loop) is in
// Framework.cpp; the media services (loading, drawing, display and audio
// controls, screenshots and files) are in FrameworkMedia.cpp.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <list>
#include <string>

#include "FrameworkSettings.h"
#include "Joysticks.h"
#include "StepClock.h"
#include "TextCache.h"

class State;

class Framework {
public:
    // The gamma last requested for the display.
    struct GammaValues {
        GammaValues();
        void Set(float red, float green, float blue);
        // Adds step to each channel; if any exceeds 10.0 all three become 10.0.
        void Inc(float step);
        // Subtracts step from each channel; if any is below 0.1 all three become 0.1.
        void Dec(float step);

        float red;
        float green;
        float blue;
    };

    // A null settings pointer means all defaults. Any failure ends the
    // program through Error.
    explicit Framework(FrameworkSettings* settings);
    ~Framework();
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    // --- Core: log and fatal errors -----------------------------------------
    // Closes SDL's video (the window, full screen and any grabs with it),
    // shows the message modally, logs "Error:" and the message, shuts this
    // framework down and ends the process with status 1. A quit signal
    // closes the box as a dismissal would.
    [[noreturn]] void Error(std::string message);
    // The fatal path for callers that may run without a framework: uses the
    // global one if it exists, else only shows and logs the message.
    [[noreturn]] static void FatalError(std::string message);
    // Writes the message and a line break to standard output, flushed.
    void Output(std::string message) const;

    std::string GetVersion() const;
    void SetCaption(std::string caption) const;
    int GetMaxFps() const;
    SDL_Surface* GetScreen();
    int GetScreenW() const;
    int GetScreenH() const;
    void ShowDisplayModes() const;

    // --- Core: states and the main loop -------------------------------------
    // The framework owns the state from now on.
    void AddState(State* state);
    // Runs every state once, in the order added. Without a redraw limit it
    // never sleeps: the time left in each 40 ms frame is spent redrawing.
    // With one (FrameworkSettings::redrawLimit) it draws once at the frame's
    // start, then at most that many times a second, sleeping (Delay) in
    // between and until the frame's 40 ms are over; what frames overrun is
    // taken off the next ones (up to 400 ms). The step clock is set to
    // 0 before each state's Init and moves on once after each Update. A
    // window close ends the running state; a quit signal
    // (platform/QuitSignal.h) ends it and the run.
    void Run();
    // False as soon as a quit event is read; true once the queue is empty.
    // Joystick events on the way go to the joystick service.
    bool ProcessEvents();
    // key must be an SDL key symbol; a symbol outside 0..numKeys-1 yields false.
    bool KeyIsPressed(int key, bool once) const;
    void RelativeMouseState(int* x, int* y) const;
    // The pads found at start and what they do, updated by each frame's
    // events as the keyboard is.
    const Joysticks& GetJoysticks() const;
    // Frames per second over the last full second of Run; 0 during the first.
    int GetFps() const;
    // Milliseconds since SDL was initialised (or the test tick source): real
    // time, for the frame loop and for anything that measures how long a
    // thing took.
    Uint32 GetTicks() const;
    // The step time the game's rules read (shot intervals, animation frames):
    // GetStepClock().GetTicks(). It starts at 0 with each state's Init and
    // moves on by exactly 1000 / maxFps ms after each Update.
    Uint32 GetStepTicks() const;
    StepClock& GetStepClock();
    // Sleeps for ms milliseconds (or hands them to the test sleeper).
    void Delay(Uint32 ms) const;

    // Test seam: replaces the tick source behind GetTicks for every framework;
    // null restores SDL_GetTicks. The program never calls it.
    using TickSource = Uint32 (*)();
    static void SetTickSource(TickSource source);
    // Test seam: replaces SDL_Delay behind Delay, so that a test's sleeper
    // can move its tick source on instead; null restores SDL_Delay.
    using Sleeper = void (*)(Uint32 ms);
    static void SetSleeper(Sleeper sleeper);

    // --- Media: loading and playback ----------------------------------------
    // Never returns null: a file that cannot be loaded ends the program.
    SDL_Surface* LoadImageA(std::string file, bool colorKey);
    // Null while audio is not on (disabled or device closed).
    Mix_Chunk* LoadSound(std::string file);
    Mix_Music* LoadMusic(std::string file);
    TTF_Font* LoadFont(std::string file, int size);
    void FreeImage(SDL_Surface* surface) const;
    // Forgets the font's cached texts, then closes it. A font that DrawTextA
    // has drawn with must be closed this way while the framework lives.
    void FreeFont(TTF_Font* font);
    void PlaySoundA(Mix_Chunk* sound) const;
    void PlayMusic(Mix_Music* music, bool loop) const;
    void HaltMusic() const;

    // --- Media: drawing, text and the frame-rate overlay --------------------
    void SetAlpha(SDL_Surface* surface, Uint8 alpha) const;
    void Draw(SDL_Surface* surface, int x, int y);
    // dst receives the clipped rectangle actually drawn.
    void Draw(SDL_Surface* surface, SDL_Rect* dst);
    // A null src means the whole surface; dst receives the clipped rectangle.
    void Draw(SDL_Surface* surface, SDL_Rect* src, SDL_Rect* dst);
    // A null rect fills the whole screen.
    void FillRect(SDL_Rect* rect, SDL_Color color);
    // Renders a text once and then blits it from the text cache for as long as
    // it stays there, with the same pixels as a fresh render; an empty text or
    // a null font draws nothing.
    void DrawTextA(std::string text, int x, int y, TTF_Font* font, SDL_Color color, bool blended);
    const TextCache& GetTextCache() const;
    // The text over a black shadow 2 pixels up and to the left.
    void DrawShadowedText(std::string text, int x, int y, TTF_Font* font, SDL_Color color,
                          bool blended);
    void SetDrawFps(bool on, TTF_Font* font);
    void DrawFPS();
    void Flip();
    void SetNoRedraw(bool on);
    // Strict overlap: rectangles that only touch do not overlap.
    bool Coll(SDL_Rect* a, SDL_Rect* b) const;
    // Raw pixel access on a 16- or 32-bit screen; any other depth is fatal.
    Uint32 GetPixelColor(int x, int y);
    void SetPixelColor(int x, int y, Uint32 value);

    // --- Media: display and audio controls ----------------------------------
    bool IsFullscreen() const;
    void SetFullscreen(bool on);
    void ToggleFullscreen();
    void VidRestart();
    void SetGamma(float red, float green, float blue);
    void IncGamma(float step);
    void DecGamma(float step);
    // The gamma last requested, whether or not the display accepted it.
    const GammaValues& GetGamma() const;
    bool GetAudioDisabled() const;
    void SetAudioDisabled(bool off);
    void ToggleAudioDisabled();

    // --- Media: screenshots and files ---------------------------------------
    // Writes the screen as prefix + first free number 1..100 + ".bmp".
    void MakeScreenshot(std::string prefix) const;
    bool FileExists(std::string file) const;
    int CountLinesInFile(std::string file, bool onlyLetters);

private:
    Uint32 VideoModeFlags() const;
    // Set the video mode from settings into screen, and open the audio
    // device; each returns false on failure. SDL may install quit handlers of
    // its own while they run: ours are put back before they return.
    bool ApplyVideoMode();
    bool OpenAudio();
    // With a redraw limit: sleeps until the next redraw is due, lastDraw
    // milliseconds into the frame and one redraw interval on, or until the
    // frame's budget is spent if that comes first.
    void WaitForRedraw(Uint32 frameStart, Uint32 lastDraw, Uint32 frameBudget) const;

    FrameworkSettings settings;
    SDL_Surface* screen;
    Uint8* keys;
    Uint8* oldKeys;
    int numKeys;
    bool audioDisabled;
    bool audioOpen;
    Uint32 maxFps;
    int frames;
    int fps;
    bool drawFps;
    TTF_Font* fpsFont;
    bool noRedraw;
    // Milliseconds between redraws of one frame; 0: no limit.
    Uint32 redrawInterval;
    StepClock stepClock;
    Joysticks joysticks;
    TextCache textCache;
    std::list<State*> states;
    GammaValues gamma;
};

extern Framework* framework;
