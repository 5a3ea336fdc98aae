// Start-up configuration of the engine and its fixed constants.
//
// A FrameworkSettings record is filled by the program entry and handed to the
// Framework constructor by address; the framework keeps its own copy, so the
// caller may change or destroy its record at any time afterwards.
#pragma once

#include <SDL.h>

#include <string>

// Size, terminator included, of the engine's fixed text buffers.
const int _MAX_STR_LENGTH = 256;

// The double-precision value of pi, held as long double (extra bits zero).
const long double _PI = 3.141592653589793;

namespace Default {
const int SCR_W = 640;
const int SCR_H = 480;
const int SCR_BPP = 32;
const bool DOUBLEBUF = true;
const bool FULLSCREEN = true;
const int AUDIO_FREQUENCY = 44100;
const Uint16 AUDIO_FORMAT = 0x8010;  // signed 16-bit little-endian samples
const int AUDIO_CHANNELS = 2;
const int AUDIO_CHUNK_SIZE = 2048;
const bool AUDIO_DISABLED = false;
const int REDRAW_LIMIT = 0;
const char* const CAPTION = "Framework";
const char* const VERSION = "1.0";
const char* const ICON = "";
}  // namespace Default

namespace Color {
const SDL_Color black = {0, 0, 0, 0};
const SDL_Color white = {255, 255, 255, 0};
const SDL_Color red = {255, 0, 0, 0};
const SDL_Color green = {0, 255, 0, 0};
const SDL_Color blue = {0, 0, 255, 0};
const SDL_Color yellow = {255, 255, 0, 0};
const SDL_Color magenta = {255, 0, 255, 0};
const SDL_Color cyan = {0, 255, 255, 0};
}  // namespace Color

struct FrameworkSettings {
    FrameworkSettings();

    std::string caption;
    int scrW;
    int scrH;
    int scrBpp;
    bool doubleBuf;
    bool fullscreen;  // in the framework's own copy: the mode last set
    int audioFrequency;
    Uint16 audioFormat;
    int audioChannels;
    int audioChunkSize;
    bool audioDisabled;
    std::string version;
    // Redraws a second after the first draw of each step, the loop sleeping
    // in between; 0: no limit, the loop never sleeps.
    int redrawLimit;
    // A BMP picture for the window's icon, magenta see-through; empty: none.
    std::string icon;
};
