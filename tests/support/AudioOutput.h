// Sound tests' view of the audio device: short chunks a test owns, the mixer
// channels that play a chunk, and SDL's disk audio driver as a record of all
// the mixer produced.
//
// The chunk helpers need the audio device open (a test::ScopedFramework with
// audio on); DiskAudio must be set up before that framework is made.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// A short silent sound the test owns: Mix_FreeChunk it before the framework
// goes.
Mix_Chunk* MakeSilentChunk();
// Mixer channels now playing the chunk. Pause the device first
// (SDL_PauseAudio(1)) so no sound ends while the test counts.
int ChannelsPlaying(Mix_Chunk* chunk);

// Waits until the condition holds, for something the audio thread does;
// false once ten seconds have passed without it.
bool WaitFor(const std::function<bool()>& condition);

// Sends the audio of frameworks made while it lives to a raw file (SDL's disk
// driver, writing as fast as the mixer goes) and, once Count() is hooked in,
// counts the bytes the mixer has produced. The environment it changes is
// restored when it goes.
class DiskAudio {
public:
    explicit DiskAudio(const std::string& file);
    ~DiskAudio();
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    // Call once the framework has opened the device.
    void Count();
    long Mixed() const { return mixed.load(); }
    // True once the mixer has produced `bytes` more bytes than now.
    bool WaitForMore(long bytes);
    // These read the file: call them after the framework has closed the device.
    bool OutputHasSound() const;
    size_t OutputSize() const;

private:
    static void Counted(void* self, Uint8* stream, int length);
    void Remember(const char* name);

    std::string output;
    std::atomic<long> mixed;
    std::vector<std::pair<std::string, std::string>> saved;
};

}  // namespace test
