/// @file
/// The engine's one central object, Framework, and the global `framework`
/// through which everything reaches it.

/// @class Framework
/// The engine's one central object: window, font engine, audio device, keyboard
/// snapshot, the list of screens and the frame loop, and every media service.
///
/// Exactly one Framework exists while the program runs; everything reaches it
/// through the global `framework`. It owns the states added to it and deletes
/// them when it is destroyed. Media it loads belong to the caller (media a
/// ResourceManager loads belong to the manager).
///
/// Everything runs on the thread that made the framework. The log is written
/// to standard output; a failure the program cannot go on from ends it through
/// Error, with the error box and exit status 1.
#pragma once

// The core (construction, log, fatal errors, states and the main loop) is in
// Framework.cpp; the media services (loading, drawing, display and audio
// controls, screenshots and files) are in FrameworkMedia.cpp.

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
    /// The gamma last requested for the display, per channel (1.0 leaves
    /// the display as it is).
    struct GammaValues {
        /// All three channels at 1.0.
        GammaValues();
        /// Sets the three channels as given, unchecked.
        void Set(float red, float green, float blue);
        /// Adds step to each channel; if any exceeds 10.0 all three become 10.0.
        void Inc(float step);
        /// Subtracts step from each channel; if any is below 0.1 all three become 0.1.
        void Dec(float step);

        float red;    ///< Red channel.
        float green;  ///< Green channel.
        float blue;   ///< Blue channel.
    };

    /// Opens the window (settings' size, depth and mode; the cursor hidden),
    /// the font engine and, unless settings disable audio, the audio device;
    /// logs the settings and the display modes; then sets the global
    /// `framework` to itself. A null settings pointer means all defaults; the
    /// record is copied. Any failure, or a second framework, ends the program
    /// through Error.
    explicit Framework(FrameworkSettings* settings);
    /// Deletes the states, closes the audio, the font engine and SDL, and
    /// sets `framework` back to null.
    ~Framework();
    Framework(const Framework&) = delete;             ///< Not copyable: there is one.
    Framework& operator=(const Framework&) = delete;  ///< Not copyable: there is one.

    // --- Core: log and fatal errors -----------------------------------------
    /// Closes SDL's video (the window, full screen and any grabs with it),
    /// shows the message modally in a box titled "Error", logs "Error:" and
    /// the message, shuts this framework down (the states and their media
    /// included) and ends the process with status 1. A quit signal closes
    /// the box as a dismissal would.
    [[noreturn]] void Error(std::string message);
    /// The fatal path for callers that may run without a framework: uses the
    /// global one if it exists, else only shows and logs the message.
    [[noreturn]] static void FatalError(std::string message);
    /// Writes the message and a line break to standard output, flushed: Log.
    void Output(std::string message) const;
    /// The engine's log: writes the line and a line break to standard
    /// output, flushed, whether or not a framework exists.
    static void Log(const std::string& line);

    // --- Where a game runs and writes: before the framework exists ---------
    /// Sends the log where the platform's players look for it; call it first
    /// thing. Where standard output already leads somewhere (a console, a
    /// pipe, a file) nothing changes; a Windows program started by
    /// double-click logs to %LOCALAPPDATA%\\game\\game.log, and one started
    /// from a console to that console.
    static void SetUpLog(const std::string& game);
    /// Makes the data folder named folder the working directory where the
    /// platform starts programs away from it (on Windows: the folder beside
    /// the program, if there is one) and returns the folder the program was
    /// started in, where names on its command line are meant. Elsewhere the
    /// game's launcher has done this already: nothing changes and the result
    /// is empty.
    static std::string EnterDataFolder(const std::string& folder);
    /// The folder for files a player makes (screenshots) on this platform,
    /// made on first use: on Windows the player's Pictures\\game; elsewhere
    /// empty, the working directory.
    static std::string PlayerFilesFolder(const std::string& game);

    /// The version from the settings.
    std::string GetVersion() const;
    /// Sets the window's caption as given (the build stamp is not added).
    void SetCaption(std::string caption) const;
    /// Steps per second of the main loop: 25.
    int GetMaxFps() const;
    /// The display surface, owned by SDL; it changes when the video mode is
    /// set again (SetFullscreen, VidRestart), so do not keep it across those.
    SDL_Surface* GetScreen();
    /// Screen width in pixels, from the settings.
    int GetScreenW() const;
    /// Screen height in pixels, from the settings.
    int GetScreenH() const;
    /// Logs the display modes SDL offers for the settings' mode.
    void ShowDisplayModes() const;

    // --- Core: states and the main loop -------------------------------------
    /// Appends a state to the list Run goes through. The framework owns the
    /// state from now on and deletes it when it is destroyed.
    void AddState(State* state);
    /// Runs every state once, in the order added, and returns after the last.
    /// Without a redraw limit it never sleeps: the time left in each 40 ms
    /// frame is spent redrawing. With one (FrameworkSettings::redrawLimit) it
    /// draws once at the frame's start, then at most that many times a second,
    /// sleeping (Delay) in between and until the frame's 40 ms are over; what
    /// frames overrun is taken off the next ones (up to 400 ms). The step
    /// clock is set to 0 before each state's Init and moves on once after
    /// each Update. A window close ends the running state (the next one
    /// starts); a quit signal (SIGINT, SIGTERM, SIGHUP) ends it and the run.
    void Run();
    /// Ends the run from inside a state: the running state ends after this
    /// step, as by its done flag, and no state after it starts (a screen
    /// whose player chose to leave the program).
    void EndRun();
    /// Drains SDL's event queue: false as soon as a quit event is read; true
    /// once the queue is empty. Joystick events on the way go to the joystick
    /// service.
    bool ProcessEvents();
    /// Whether the key is down in this frame's snapshot; with once, only if it
    /// was up in the previous frame's (a new press). key must be an SDL key
    /// symbol; a symbol outside 0..numKeys-1 yields false.
    bool KeyIsPressed(int key, bool once) const;
    /// The mouse's movement since the last call (SDL_GetRelativeMouseState).
    void RelativeMouseState(int* x, int* y) const;
    /// The pads found at start and what they do, updated by each frame's
    /// events as the keyboard is.
    const Joysticks& GetJoysticks() const;
    /// Frames per second over the last full second of Run; 0 during the first.
    int GetFps() const;
    /// Milliseconds since SDL was initialised (or the test tick source): real
    /// time, for the frame loop and for anything that measures how long a
    /// thing took.
    Uint32 GetTicks() const;
    /// The step time the game's rules read (shot intervals, animation frames):
    /// GetStepClock().GetTicks(). It starts at 0 with each state's Init and
    /// moves on by exactly 1000 / maxFps ms after each Update.
    Uint32 GetStepTicks() const;
    /// The step clock Run moves on; whoever replays or rewinds steps sets it.
    StepClock& GetStepClock();
    /// Waits ms milliseconds (SDL_Delay, or the test sleeper if one is set).
    void Delay(Uint32 ms) const;

    /// A replacement for SDL_GetTicks behind GetTicks.
    using TickSource = Uint32 (*)();
    /// Test seam: replaces the tick source behind GetTicks for every framework;
    /// null restores SDL_GetTicks. A program does not call it.
    static void SetTickSource(TickSource source);
    /// A replacement for SDL_Delay behind Delay.
    using Sleeper = void (*)(Uint32 ms);
    /// Test seam: replaces SDL_Delay behind Delay, so that a test's sleeper
    /// can move its tick source on instead; null restores SDL_Delay. A
    /// program does not call it.
    static void SetSleeper(Sleeper sleeper);

    // --- Media: loading and playback ----------------------------------------
    /// Loads a BMP or JPG picture, converted to the screen's format; with
    /// colorKey, pure magenta becomes transparent. The caller owns the
    /// surface (FreeImage). Never returns null: a file that cannot be loaded
    /// ends the program.
    SDL_Surface* LoadImageA(std::string file, bool colorKey);
    /// Loads a WAV sound; the caller owns it (Mix_FreeChunk). Null while audio
    /// is not on (disabled or device closed); a file that cannot be loaded
    /// ends the program.
    Mix_Chunk* LoadSound(std::string file);
    /// Opens an OGG music stream; the caller owns it (Mix_FreeMusic). Null
    /// while audio is not on; a file that cannot be opened ends the program.
    Mix_Music* LoadMusic(std::string file);
    /// Opens a TrueType font at size points; the caller owns it (FreeFont).
    /// A file that cannot be opened ends the program.
    TTF_Font* LoadFont(std::string file, int size);
    /// Frees a surface the caller owns; null is accepted.
    void FreeImage(SDL_Surface* surface) const;
    /// Forgets the font's cached texts, then closes it. A font that DrawTextA
    /// has drawn with must be closed this way while the framework lives: a
    /// font opened later at the same address would be shown the old one's
    /// texts. Null is accepted.
    void FreeFont(TTF_Font* font);
    /// Plays the sound once on a free channel (8 play at once; a sound with
    /// none free is dropped). Does nothing for null or while audio is off.
    void PlaySoundA(Mix_Chunk* sound) const;
    /// While held, PlaySoundA plays nothing: whoever plays steps a second
    /// time (a rewound network match) holds the sounds they made the first
    /// time.
    void SetSoundsHeld(bool held);
    /// Plays the music from its start, in a loop or once, in place of any
    /// music playing. Does nothing for null or while audio is off.
    void PlayMusic(Mix_Music* music, bool loop) const;
    /// Stops the music, if any plays.
    void HaltMusic() const;

    // --- Media: drawing, text and the frame-rate overlay --------------------
    /// Makes the whole surface translucent: 0 transparent, 255 opaque.
    void SetAlpha(SDL_Surface* surface, Uint8 alpha) const;
    /// Draws the whole surface with its top-left corner at (x, y), clipped to
    /// the screen. A null or locked surface draws nothing.
    void Draw(SDL_Surface* surface, int x, int y);
    /// Draws the whole surface at dst's position; dst receives the clipped
    /// rectangle actually drawn (w and h 0 when nothing was).
    void Draw(SDL_Surface* surface, SDL_Rect* dst);
    /// Draws the part src of the surface (null: all of it) at dst's position;
    /// dst receives the clipped rectangle.
    void Draw(SDL_Surface* surface, SDL_Rect* src, SDL_Rect* dst);
    /// Fills the rectangle with the colour; a null rect fills the whole screen.
    void FillRect(SDL_Rect* rect, SDL_Color color);
    /// Draws Latin-1 text with its top-left corner at (x, y): smoothed over
    /// what lies below when blended, else in one flat colour. A text is
    /// rendered once and then blitted from the text cache for as long as it
    /// stays there, with the same pixels as a fresh render; an empty text or
    /// a null font draws nothing.
    void DrawTextA(std::string text, int x, int y, TTF_Font* font, SDL_Color color, bool blended);
    /// The texts DrawTextA keeps, for a look at what is cached.
    const TextCache& GetTextCache() const;
    /// As DrawTextA, over a black shadow 2 pixels up and to the left.
    void DrawShadowedText(std::string text, int x, int y, TTF_Font* font, SDL_Color color,
                          bool blended);
    /// Switches the frame-rate overlay on or off; font must stay open while it
    /// is on (null draws nothing).
    void SetDrawFps(bool on, TTF_Font* font);
    /// Draws "Fps: " and GetFps in black at (10, 10). Run calls it after each
    /// Draw while the overlay is on.
    void DrawFPS();
    /// Shows what was drawn: swaps the buffers, or copies the whole screen
    /// without double buffering. Run flips after each Draw.
    void Flip();
    /// With on, Run stops drawing once something has been drawn: states go
    /// on with Input and Update only. For runs whose picture does not matter.
    void SetNoRedraw(bool on);
    /// Strict overlap: rectangles that only touch do not overlap.
    bool Coll(SDL_Rect* a, SDL_Rect* b) const;
    /// The raw value of a screen pixel on a 16- or 32-bit screen (any other
    /// depth ends the program); 0 outside the screen.
    Uint32 GetPixelColor(int x, int y);
    /// Writes the raw value of a screen pixel, as GetPixelColor reads it;
    /// nothing outside the screen.
    void SetPixelColor(int x, int y, Uint32 value);

    // --- Media: display and audio controls ----------------------------------
    /// Whether the screen is in full-screen mode.
    bool IsFullscreen() const;
    /// Sets the video mode again, full screen or windowed; GetScreen changes.
    /// A mode that cannot be set ends the program.
    void SetFullscreen(bool on);
    /// SetFullscreen with the other mode.
    void ToggleFullscreen();
    /// Sets the video mode again from the settings; failure ends the program.
    void VidRestart();
    /// Asks the display for this gamma per channel; a display that refuses
    /// logs "Warning: Setting gamma failed!". The request is kept either way.
    void SetGamma(float red, float green, float blue);
    /// Raises the requested gamma by step (GammaValues::Inc) and asks for it.
    void IncGamma(float step);
    /// Lowers the requested gamma by step (GammaValues::Dec) and asks for it.
    void DecGamma(float step);
    /// The gamma last requested, whether or not the display accepted it.
    const GammaValues& GetGamma() const;
    /// Whether sound is off.
    bool GetAudioDisabled() const;
    /// Off stops the music and plays no more sounds (those playing run out);
    /// on opens the audio device if it is not open yet, and a device that
    /// cannot be opened ends the program. Media loaded while sound was off
    /// stay null: a screen loads its sounds when it starts.
    void SetAudioDisabled(bool off);
    /// SetAudioDisabled with the other setting.
    void ToggleAudioDisabled();

    // --- Media: screenshots and files ---------------------------------------
    /// Writes the screen as prefix + first free number 1..100 + ".bmp" in the
    /// settings' filesFolder (by default the working directory), never over an existing file, and
    /// logs "Screenshot made!". With all 100 taken nothing is written; a failure logs a warning.
    void MakeScreenshot(std::string prefix) const;
    /// Whether the file can be opened for reading.
    bool FileExists(std::string file) const;
    /// The number of lines in the file; with onlyLetters, only those that
    /// begin with an ASCII letter. A file that cannot be read ends the program.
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
    bool soundsHeld;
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
    // EndRun was called: Run ends with the running state.
    bool runEnded = false;
};

/// The one framework, set by its constructor and cleared by its destructor;
/// null before and after.
extern Framework* framework;
