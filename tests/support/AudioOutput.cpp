/*
 * Lets a test observe SDL_mixer in three ways: which channels play a chunk, how many bytes were
 * mixed, and what the disk driver wrote. DiskAudio steers SDL through environment variables, so it
 * acts only on devices opened after it is made. Once hooked, the mixer's callback adds to an
 * atomic total on the audio thread, and WaitForMore polls that total from the test's thread.
 */
#include "AudioOutput.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "MediaFiles.h"
#include "SystemCalls.h"

namespace test {

Mix_Chunk* MakeSilentChunk() {
    // Quick-loaded chunks borrow their samples, which must outlive them.
    static Uint8 silence[4096] = {};
    return Mix_QuickLoad_RAW(silence, sizeof(silence));
}

int ChannelsPlaying(Mix_Chunk* chunk) {
    // An argument of -1 asks for the number of channels without changing it.
    const int channels = Mix_AllocateChannels(-1);
    int count = 0;
    for (int i = 0; i < channels; ++i) {
        // Both checks are needed: Mix_GetChunk still names a channel's last chunk after it has
        // finished.
        if (Mix_Playing(i) != 0 && Mix_GetChunk(i) == chunk) {
            ++count;
        }
    }
    return count;
}

bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 10000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look, for a condition that came true during the final sleep.
    return condition();
}

DiskAudio::DiskAudio(const std::string& file) : output(file), mixed(0) {
    // The old values must be saved before SetEnv replaces them.
    Remember("SDL_AUDIODRIVER");
    Remember("SDL_DISKAUDIOFILE");
    Remember("SDL_DISKAUDIODELAY");
    SetEnv("SDL_AUDIODRIVER", "disk");
    SetEnv("SDL_DISKAUDIOFILE", file);
    SetEnv("SDL_DISKAUDIODELAY", "1");
}

DiskAudio::~DiskAudio() {
    // The mixer keeps the hook past closing; a later device must not call it.
    Mix_SetPostMix(nullptr, nullptr);
    for (const auto& [name, value] : saved) {
        if (value.empty()) {
            UnsetEnv(name);
        } else {
            SetEnv(name, value);
        }
    }
}

void DiskAudio::Count() {
    Mix_SetPostMix(&DiskAudio::Counted, this);
}

bool DiskAudio::WaitForMore(long bytes) {
    // Counts from the total at the call. Without Count() the total never moves, and any positive
    // amount waits in vain.
    const long target = Mixed() + bytes;
    return WaitFor([&] { return Mixed() >= target; });
}

bool DiskAudio::OutputHasSound() const {
    const std::string bytes = ReadFile(output);
    for (char b : bytes) {
        // Silence is zero in signed sample formats, so one other byte is enough.
        if (b != 0) {
            return true;
        }
    }
    return false;
}

size_t DiskAudio::OutputSize() const {
    return ReadFile(output).size();
}

void DiskAudio::Counted(void* self, Uint8*, int length) {
    static_cast<DiskAudio*>(self)->mixed += length;
}

void DiskAudio::Remember(const char* name) {
    const char* value = std::getenv(name);
    // Stored as a string copy, since changing the environment can invalidate getenv's pointer.
    saved.emplace_back(name, value != nullptr ? value : "");
}

}  // namespace test
