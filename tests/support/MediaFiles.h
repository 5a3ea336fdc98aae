// Scratch directories and small media files for tests that load real media:
// BMP images, WAV sounds, a TrueType font and resource list files.
#pragma once

#include <SDL.h>

#include <string>

namespace test {

// A fresh temporary directory that is the working directory while it lives;
// the previous one is restored and the directory removed afterwards, also
// when a death test's child ends the process from inside it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
    std::string previous;
};

// Writes bytes exactly as given (no line-end translation); creates the
// directories of a relative path.
void WriteFile(const std::string& file, const std::string& bytes);
// A w x h BMP filled with one colour.
void WriteBmp(const std::string& file, int w, int h, SDL_Color color);
// A 16-bit stereo 44100 Hz PCM WAV of silence, frames samples long.
void WriteWav(const std::string& file, int frames = 441);
// A TrueType font (a link to a system font); false if none is installed.
bool WriteFont(const std::string& file);
// The system font WriteFont links to.
const char* SystemFontPath();

}  // namespace test
