// Scratch folders and the files tests put in them: bytes exactly as given,
// BMP pictures, WAV sounds, a TrueType font, and files read back.
//
// Writers create the folders of the path they are given. Only WriteBmp of a
// surface and WriteFont report failure; any other file that could not be
// written shows as the load that fails.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace test {

// An installed bold sans font (the fonts-dejavu-core package), the one every
// test draws text with.
extern const char* const FONT_FILE;

// A fresh, empty folder for the running test, which is the working directory
// while the object lives; afterwards the previous working directory is back
// and the folder is gone with everything in it.
//
// A death test's child runs the test again from its start: its scratch
// folder has the very same path as its parent's (so expected messages may
// name absolute paths), and it empties that folder, which the parent removes.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path; }
    // The absolute path of a name inside the folder.
    std::string File(const std::string& name) const;

private:
    std::string path;
    std::string previous;
};

// Writes bytes exactly as given (no line-end translation), replacing the file.
void WriteFile(const std::string& file, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& file);
// True when the name is taken, also by a link that leads nowhere.
bool Exists(const std::string& file);
// Copies everything in the folder from into the folder to (made when
// missing), links followed; false when anything could not be copied.
bool CopyFolder(const std::string& from, const std::string& to);

// Saves the surface as a BMP file (24 bits for a 32-bit surface without
// alpha); false when SDL cannot.
bool WriteBmp(const std::string& file, SDL_Surface* surface);
// A w x h BMP filled with one colour.
void WriteBmp(const std::string& file, int w, int h, SDL_Color colour);
// A BMP one pixel high holding the colours from left to right.
void WriteBmpRow(const std::string& file, const std::vector<SDL_Color>& colours);

// The bytes of a 16-bit stereo 44100 Hz PCM WAV file, frames long, holding a
// square wave of the given amplitude that turns every 50 frames (0: silence).
std::string WavBytes(int frames, Sint16 amplitude);
// Writes WavBytes; by default a beep of a hundredth of a second.
void WriteWav(const std::string& file, int frames = 441, Sint16 amplitude = 8000);

// A TrueType font: a link to FONT_FILE. False when that font is not installed.
bool WriteFont(const std::string& file);

}  // namespace test
