/// @file
/// Start-up configuration of the engine and its fixed constants.
///
/// A FrameworkSettings record is filled by the program entry and handed to the
/// Framework constructor by address; the framework keeps its own copy, so the
/// caller may change or destroy its record at any time afterwards.
#pragma once

#include <SDL.h>

#include <string>

/// Size, terminator included, of the engine's fixed text buffers.
const int _MAX_STR_LENGTH = 256;

/// The double-precision value of pi, held as long double (extra bits zero).
const long double _PI = 3.141592653589793;

/// The values a FrameworkSettings record starts with.
namespace Default {
const int SCR_W = 640;                    ///< Screen width in pixels.
const int SCR_H = 480;                    ///< Screen height in pixels.
const int SCR_BPP = 32;                   ///< Bits per pixel of the screen.
const bool DOUBLEBUF = true;              ///< Double buffering on.
const bool FULLSCREEN = true;             ///< Full screen rather than a window.
const int AUDIO_FREQUENCY = 44100;        ///< Output samples per second.
const Uint16 AUDIO_FORMAT = 0x8010;       ///< Signed 16-bit little-endian samples.
const int AUDIO_CHANNELS = 2;             ///< Stereo.
const int AUDIO_CHUNK_SIZE = 2048;        ///< The mixer's buffer, in samples.
const bool AUDIO_DISABLED = false;        ///< Sound on.
const int REDRAW_LIMIT = 0;               ///< No redraw limit: the loop never sleeps.
const char* const CAPTION = "Framework";  ///< Window caption.
const char* const VERSION = "1.0";        ///< The program's version, as the splash screen shows it.
const char* const ICON = "";              ///< No window icon.
}  // namespace Default

/// Colours for text and fills; the fourth byte is unused.
namespace Color {
const SDL_Color black = {0, 0, 0, 0};        ///< Black, also the text shadow.
const SDL_Color white = {255, 255, 255, 0};  ///< White.
const SDL_Color red = {255, 0, 0, 0};        ///< Red.
const SDL_Color green = {0, 255, 0, 0};      ///< Green.
const SDL_Color blue = {0, 0, 255, 0};       ///< Blue.
const SDL_Color yellow = {255, 255, 0, 0};   ///< Yellow.
/// Magenta, the colour key: pictures loaded with the key on show nothing
/// where they are pure magenta.
const SDL_Color magenta = {255, 0, 255, 0};
const SDL_Color cyan = {0, 255, 255, 0};  ///< Cyan.
}  // namespace Color

/// How the framework sets up the window and the audio; see the file's
/// description for who owns it.
struct FrameworkSettings {
    /// Every field at its value in Default.
    FrameworkSettings();

    std::string caption;  ///< Window caption; the framework adds " - Build: " and the build's date.
    int scrW;             ///< Screen width in pixels.
    int scrH;             ///< Screen height in pixels.
    int scrBpp;       ///< Bits per pixel; pixel access (Framework::GetPixelColor) needs 16 or 32.
    bool doubleBuf;   ///< Double buffering: Framework::Flip swaps buffers rather than copying.
    bool fullscreen;  ///< Full screen; in the framework's own copy: the mode last set.
    int audioFrequency;   ///< Output samples per second.
    Uint16 audioFormat;   ///< SDL audio sample format.
    int audioChannels;    ///< 1 mono, 2 stereo.
    int audioChunkSize;   ///< The mixer's buffer, in samples.
    bool audioDisabled;   ///< Start with sound off: the audio device is not opened until sound is
                          ///< switched on.
    std::string version;  ///< The program's version (Framework::GetVersion, the splash screen).
    /// Redraws a second after the first draw of each step, the loop sleeping
    /// in between; 0: no limit, the loop never sleeps.
    int redrawLimit;
    /// A BMP picture for the window's icon, magenta see-through; empty: none.
    std::string icon;
    /// The folder screenshots are written to (Framework::PlayerFilesFolder
    /// names the platform's choice); empty: the working directory.
    std::string filesFolder;
};
