// The engine's calls that each platform answers its own way: the desktop
// backend (desktop/BackendDesktop.cpp) hands them to SDL 1.2 as they are; the
// browser backend (web/BackendWeb.cpp) makes up for what the browser's SDL
// lacks or does differently. The engine never asks which platform it runs on.
//
// Nothing here owns what it is given; what a call returns belongs to the
// caller, as the SDL call it stands for would.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>

namespace Platform {

// Gives the window the BMP picture in file as its icon, its pure magenta
// pixels see-through; it must come before the video mode is set. False when
// the file cannot be read. A page in a browser has an icon of its own: there
// the call does nothing and answers true.
bool SetWindowIcon(const char* file);

// Sets the video mode; with SDL_FULLSCREEN in flags the game fills the
// screen (in a browser: the page's full screen). Null when it cannot be set.
SDL_Surface* SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags);

// A copy of a freshly loaded picture in the screen's pixel format; the loaded
// picture stays the caller's. Null when there is no memory for the copy.
SDL_Surface* ConvertForScreen(SDL_Surface* loaded);

// From now on, blits of surface leave out every pixel equal to key (a value
// of the screen's format, as SDL_MapRGB gives it).
void ApplyColorKey(SDL_Surface* surface, Uint32 key);

// The live keyboard state, one byte per key symbol, non-zero while the key is
// down, and in numKeys its length. Owned by SDL; valid until SDL shuts down.
Uint8* KeyState(int* numKeys);

// Called after every flip of the frame loop, with the milliseconds the frame
// has taken so far and the whole frame's budget. The desktop returns at once
// (the loop never sleeps there); the browser gets its turn to show the frame
// and handle input, and the call returns at its next display refresh, or when
// the budget is spent if that comes first.
void YieldAfterFlip(Uint32 elapsed, Uint32 budget);

// Writes surface to file, open for writing, as a BMP picture; true when the
// whole picture was written. The file stays open. The browser also offers the
// picture to the player as a download named name.
bool SaveScreenshot(SDL_Surface* surface, std::FILE* file, const char* name);

// Opens a TrueType font file at size points; null when the file cannot be
// read as a font.
TTF_Font* OpenFont(const char* file, int size);

// Opens the audio device as Mix_OpenAudio does: 0, or -1 when it cannot be
// opened. The browser allows no sound before the player's first key press and
// is slow to set up its audio: it is opened then, and the call answers 0.
int OpenAudio(int frequency, Uint16 format, int channels, int chunkSize);

// Loads a WAV sound effect; null when it cannot be opened or decoded.
Mix_Chunk* LoadSound(const char* file);

// Asks the display for the gamma of each channel (1.0 leaves it unchanged,
// greater values brighten); -1 when the display cannot change it.
int SetGamma(float red, float green, float blue);

}  // namespace Platform
