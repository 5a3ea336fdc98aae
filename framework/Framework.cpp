#include "Framework.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "State.h"
#include "platform/Backend.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignal.h"

Framework* framework = nullptr;

namespace {

// The compiler's build date and time: "Mmm dd yyyy hh:mm:ss".
const char* const BUILD_STAMP = __DATE__ " " __TIME__;

// Fatal messages are cut to this many characters (terminator included) for
// the message box; the log always gets the whole message.
const int ERROR_BOX_LENGTH = 260;

Framework::TickSource tickSource = nullptr;
Framework::Sleeper sleeper = nullptr;

// Set while a framework shuts down, so that a fatal error raised from inside
// the shut-down (a state's destructor, say) does not destroy it a second time.
bool shutdownUnderway = false;

// Whatever SDL holds on the display (full screen, keyboard and pointer
// grabs, a hidden pointer) would keep the error box from being dismissed:
// SDL's video closes before the box opens, and the window goes with it.
void CloseVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        Platform::QuitSignalsHeld held;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

void ShowAndLogFatal(const std::string& message) {
    char boxText[ERROR_BOX_LENGTH];
    std::snprintf(boxText, sizeof(boxText), "%s", message.c_str());
    Platform::ShowErrorBox("Error", boxText, CloseVideo);
    std::cout << "Error:" << std::endl;
    std::cout << message << std::endl;
}

}  // namespace

// --- GammaValues ------------------------------------------------------------

Framework::GammaValues::GammaValues() : red(1.0f), green(1.0f), blue(1.0f) {}

void Framework::GammaValues::Set(float red, float green, float blue) {
    this->red = red;
    this->green = green;
    this->blue = blue;
}

void Framework::GammaValues::Inc(float step) {
    red += step;
    green += step;
    blue += step;
    const float limit = 10.0f;
    if (red > limit || green > limit || blue > limit) {
        Set(limit, limit, limit);
    }
}

void Framework::GammaValues::Dec(float step) {
    red -= step;
    green -= step;
    blue -= step;
    const float limit = 0.1f;
    if (red < limit || green < limit || blue < limit) {
        Set(limit, limit, limit);
    }
}

// --- Construction and shut-down ---------------------------------------------

Framework::Framework(FrameworkSettings* settings)
    : screen(nullptr),
      keys(nullptr),
      oldKeys(nullptr),
      numKeys(0),
      audioDisabled(false),
      audioOpen(false),
      soundsHeld(false),
      maxFps(25),
      frames(0),
      fps(0),
      drawFps(false),
      fpsFont(nullptr),
      noRedraw(false),
      redrawInterval(0),
      stepClock(1000 / maxFps) {
    Output("Initializing framework...");
    // Ours before SDL starts, so that SDL does not put its own in place.
    Platform::CatchQuitSignals();
    if (framework != nullptr) {
        framework->Error("Two instances of the framework aren't allowed!");
    }
    if (settings != nullptr) {
        this->settings = *settings;
    }
    // Rounded up: never more redraws a second than the limit.
    const int limit = this->settings.redrawLimit;
    if (limit > 0) {
        redrawInterval = static_cast<Uint32>((1000 + limit - 1) / limit);
    }

    int initResult;
    {
        Platform::QuitSignalsHeld held;
        initResult = SDL_Init(SDL_INIT_VIDEO);
    }
    if (initResult == -1) {
        Error("Can't init SDL!");
    }

    char block[_MAX_STR_LENGTH];
    std::snprintf(block, sizeof(block),
                  "===================\n"
                  "Video informations:\n"
                  "===================\n"
                  "Screen width = %d\n"
                  "Screen height = %d\n"
                  "Screen bits per pixel = %d\n"
                  "Double buffering = %d\n"
                  "Fullscreen = %d\n"
                  "Max frames per second = %d\n"
                  "Caption = \"%s\"",
                  this->settings.scrW, this->settings.scrH, this->settings.scrBpp,
                  this->settings.doubleBuf ? 1 : 0, this->settings.fullscreen ? 1 : 0,
                  static_cast<int>(maxFps), this->settings.caption.c_str());
    Output(block);

    ShowDisplayModes();

    // The window takes its icon when it is made, with the first video mode.
    if (!this->settings.icon.empty() && !Platform::SetWindowIcon(this->settings.icon.c_str())) {
        Output("Warning: Can't load the window icon " + this->settings.icon + "!");
    }
    if (!ApplyVideoMode()) {
        Error("Can't set video mode!");
    }
    Output("Video mode set!");

    this->settings.caption += " - Build: ";
    this->settings.caption += BUILD_STAMP;
    SetCaption(this->settings.caption);
    SDL_ShowCursor(SDL_DISABLE);

    if (TTF_Init() == -1) {
        Error("Can't init SDL_ttf!");
    }

    std::snprintf(block, sizeof(block),
                  "===================\n"
                  "Audio informations:\n"
                  "===================\n"
                  "Frequency = %d\n"
                  "Channels = %d\n"
                  "Chunk size = %d",
                  this->settings.audioFrequency, this->settings.audioChannels,
                  this->settings.audioChunkSize);
    Output(block);

    audioDisabled = this->settings.audioDisabled;
    audioOpen = false;
    if (!audioDisabled) {
        if (!OpenAudio()) {
            Error("Can't init audio!");
        }
        Output("Audio initialized!");
        audioOpen = true;
    }

    keys = Platform::KeyState(&numKeys);
    std::snprintf(block, sizeof(block), "Number of keys: %d", numKeys);
    Output(block);
    oldKeys = new Uint8[numKeys]();

    // Pads are a bonus: without them the keyboard still plays.
    if (!joysticks.Open()) {
        Output("Warning: Can't init the joysticks!");
    }
    for (int pad = 0; pad < joysticks.GetCount(); ++pad) {
        std::snprintf(block, sizeof(block), "Joystick %d: %s", pad + 1, joysticks.GetName(pad));
        Output(block);
    }

    framework = this;
    Output("Framework initialized!");
}

Framework::~Framework() {
    shutdownUnderway = true;
    Output("Shutting down framework...");
    for (State* state : states) {
        delete state;
    }
    states.clear();
    delete[] oldKeys;
    oldKeys = nullptr;
    joysticks.Close();
    if (audioOpen) {
        Mix_CloseAudio();
        audioOpen = false;
    }
    textCache.Clear();
    TTF_Quit();
    {
        Platform::QuitSignalsHeld held;
        SDL_Quit();
    }
    screen = nullptr;
    if (framework == this) {
        framework = nullptr;
    }
    shutdownUnderway = false;
    Output("Framework shut down!");
}

bool Framework::ApplyVideoMode() {
    Platform::QuitSignalsHeld held;
    screen =
        Platform::SetVideoMode(settings.scrW, settings.scrH, settings.scrBpp, VideoModeFlags());
    return screen != nullptr;
}

bool Framework::OpenAudio() {
    Platform::QuitSignalsHeld held;
    return Platform::OpenAudio(settings.audioFrequency, settings.audioFormat,
                               settings.audioChannels, settings.audioChunkSize) != -1;
}

Uint32 Framework::VideoModeFlags() const {
    Uint32 flags = SDL_HWSURFACE;
    if (settings.doubleBuf) {
        flags |= SDL_DOUBLEBUF;
    }
    if (settings.fullscreen) {
        flags |= SDL_FULLSCREEN;
    }
    return flags;
}

// --- Log and fatal errors ---------------------------------------------------

void Framework::Error(std::string message) {
    ShowAndLogFatal(message);
    screen = nullptr;
    if (!shutdownUnderway) {
        delete this;
    }
    std::exit(1);
}

void Framework::FatalError(std::string message) {
    if (framework != nullptr) {
        framework->Error(message);
    }
    ShowAndLogFatal(message);
    std::exit(1);
}

void Framework::Output(std::string message) const {
    Log(message);
}

void Framework::Log(const std::string& line) {
    std::cout << line << std::endl;
}

// --- Accessors --------------------------------------------------------------

std::string Framework::GetVersion() const {
    return settings.version;
}

void Framework::SetCaption(std::string caption) const {
    SDL_WM_SetCaption(caption.c_str(), nullptr);
}

int Framework::GetMaxFps() const {
    return static_cast<int>(maxFps);
}

SDL_Surface* Framework::GetScreen() {
    return screen;
}

int Framework::GetScreenW() const {
    return screen != nullptr ? screen->w : 0;
}

int Framework::GetScreenH() const {
    return screen != nullptr ? screen->h : 0;
}

void Framework::ShowDisplayModes() const {
    SDL_Rect** modes = SDL_ListModes(nullptr, VideoModeFlags());
    if (modes == nullptr) {
        Output("Warning: Failed to list video modes!");
        return;
    }
    if (modes == reinterpret_cast<SDL_Rect**>(-1)) {
        Output("All video modes are available!");
        return;
    }
    Output("Available video modes:");
    char line[_MAX_STR_LENGTH];
    for (int i = 0; modes[i] != nullptr; ++i) {
        std::snprintf(line, sizeof(line), "Mode Nr. %d: width=%d height=%d", i + 1, modes[i]->w,
                      modes[i]->h);
        Output(line);
    }
}

// --- States and the main loop -----------------------------------------------

void Framework::AddState(State* state) {
    Output("State added!");
    states.push_back(state);
}

void Framework::Run() {
    const Uint32 frameBudget = 1000 / maxFps;
    Uint32 secondStart = GetTicks();
    frames = 0;
    fps = 0;
    bool drawnInRun = false;
    // With a redraw limit, the time frames overran their 40 ms by (late
    // wake-ups, slow draws), taken from the next frames' so that the steps
    // keep their pace: a frame owing a whole one draws once and sleeps not at
    // all, as a frame without a limit does once its time is spent. Debts
    // beyond MAX_DEBT (a stopped or suspended process) are let go.
    const Uint32 MAX_DEBT = 10 * frameBudget;
    Uint32 owed = 0;

    for (State* state : states) {
        stepClock.SetStep(0);
        state->Init();
        state->SetDone(false);
        while (!state->GetDone() && !runEnded && !Platform::QuitRequested()) {
            ++frames;
            const Uint32 frameStart = GetTicks();
            const Uint32 repaid = owed < frameBudget ? owed : frameBudget;
            const Uint32 budget = frameBudget - repaid;
            owed -= repaid;
            std::memcpy(oldKeys, keys, numKeys);
            joysticks.BeginFrame();
            if (!ProcessEvents()) {
                break;
            }
            SDL_PumpEvents();
            state->Input();
            state->Update();
            stepClock.Advance();
            if (noRedraw && drawnInRun) {
                continue;
            }
            // Without a limit the loop never sleeps: the rest of the frame is
            // spent redrawing, which keeps the game at 25 steps while drawing
            // as often as it can.
            do {
                const Uint32 drawStart = GetTicks() - frameStart;
                state->Draw();
                if (drawFps) {
                    DrawFPS();
                }
                Flip();
                drawnInRun = true;
                Platform::YieldAfterFlip(GetTicks() - frameStart, budget);
                if (redrawInterval > 0) {
                    WaitForRedraw(frameStart, drawStart, budget);
                }
            } while (GetTicks() - frameStart < budget);
            if (redrawInterval > 0) {
                owed += GetTicks() - frameStart - budget;
                if (owed > MAX_DEBT) {
                    owed = MAX_DEBT;
                }
            }
            if (GetTicks() - secondStart > 999) {
                fps = frames;
                frames = 0;
                secondStart = GetTicks();
            }
        }
        state->Quit();
        // A quit signal ends the whole program, not only this screen.
        if (Platform::QuitRequested() || runEnded) {
            break;
        }
    }
}

void Framework::EndRun() {
    runEnded = true;
}

void Framework::WaitForRedraw(Uint32 frameStart, Uint32 lastDraw, Uint32 frameBudget) const {
    Uint32 until = lastDraw + redrawInterval;
    if (until > frameBudget) {
        until = frameBudget;
    }
    const Uint32 elapsed = GetTicks() - frameStart;
    if (elapsed < until) {
        Delay(until - elapsed);
    }
}

bool Framework::ProcessEvents() {
    // Kept between calls; it means nothing outside one call.
    static SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            return false;
        }
        joysticks.HandleEvent(event);
    }
    return true;
}

bool Framework::KeyIsPressed(int key, bool once) const {
    if (key < 0 || key >= numKeys) {
        return false;
    }
    if (once) {
        return keys[key] != 0 && oldKeys[key] == 0;
    }
    return keys[key] != 0;
}

int Framework::GetFps() const {
    return fps;
}

void Framework::RelativeMouseState(int* x, int* y) const {
    SDL_GetRelativeMouseState(x, y);
}

const Joysticks& Framework::GetJoysticks() const {
    return joysticks;
}

Uint32 Framework::GetTicks() const {
    return tickSource != nullptr ? tickSource() : SDL_GetTicks();
}

Uint32 Framework::GetStepTicks() const {
    return stepClock.GetTicks();
}

StepClock& Framework::GetStepClock() {
    return stepClock;
}

void Framework::Delay(Uint32 ms) const {
    if (sleeper != nullptr) {
        sleeper(ms);
        return;
    }
    SDL_Delay(ms);
}

void Framework::SetSleeper(Sleeper replacement) {
    sleeper = replacement;
}

void Framework::SetTickSource(TickSource source) {
    tickSource = source;
}
