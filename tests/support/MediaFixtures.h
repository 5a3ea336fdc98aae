// Helpers for the media tests: a scratch directory per test, media files made
// on the spot (WAV sounds, BMP pictures, broken files), SDL's disk audio
// driver with a count of what the mixer produced, screen pixels read back as
// colours, and a log matcher for death tests.
//
// Everything is header-only so that each test file takes what it needs.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace test {

// A bold sans font that the installed fonts-dejavu-core package provides.
inline const char* const FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A fresh directory for the running test, removed with all its files when
// the object goes. Its path depends only on the test's name and the directory
// the test binary started in (inside the build tree), so a death test's child
// process, which runs the test again, sees the very same paths.
class TempDir {
public:
    TempDir() : path(StartDirectory() / "scratch" / TestName()), entered(false) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        if (entered) {
            std::filesystem::current_path(StartDirectory());
        }
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path() const { return path.string(); }
    std::string File(const std::string& name) const { return (path / name).string(); }

    // Makes the directory the working directory until the object goes.
    void Enter() {
        std::filesystem::current_path(path);
        entered = true;
    }

private:
    static const std::filesystem::path& StartDirectory() {
        static const std::filesystem::path start = std::filesystem::current_path();
        return start;
    }
    static std::string TestName() {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        return name;
    }

    std::filesystem::path path;
    bool entered;
};

inline void WriteFile(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& file) {
    return std::filesystem::exists(std::filesystem::symlink_status(file));
}

// The bytes of a 16-bit stereo 44100 Hz WAV file holding `frames` frames of a
// square wave of the given amplitude (0 makes silence).
inline std::string WavBytes(int frames, Sint16 amplitude) {
    const Uint32 dataSize = static_cast<Uint32>(frames) * 4;
    std::string bytes;
    auto put32 = [&bytes](Uint32 v) {
        for (int i = 0; i < 4; ++i) {
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    auto put16 = [&bytes](Uint16 v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    };
    bytes += "RIFF";
    put32(36 + dataSize);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(2);
    put32(44100);
    put32(44100 * 4);
    put16(4);
    put16(16);
    bytes += "data";
    put32(dataSize);
    for (int i = 0; i < frames; ++i) {
        const Sint16 sample = (i / 50) % 2 == 0 ? amplitude : static_cast<Sint16>(-amplitude);
        put16(static_cast<Uint16>(sample));
        put16(static_cast<Uint16>(sample));
    }
    return bytes;
}

inline void WriteWav(const std::string& file, int frames, Sint16 amplitude = 8000) {
    WriteFile(file, WavBytes(frames, amplitude));
}

// Saves a row of pixels of the given colours as a 24-bit BMP file.
inline void WriteBmpRow(const std::string& file, const std::vector<SDL_Color>& colours) {
    SDL_Surface* row = SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(colours.size()), 1, 32,
                                            0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    for (size_t x = 0; x < colours.size(); ++x) {
        SDL_Rect pixel = {static_cast<Sint16>(x), 0, 1, 1};
        SDL_FillRect(row, &pixel,
                     SDL_MapRGB(row->format, colours[x].r, colours[x].g, colours[x].b));
    }
    SDL_SaveBMP(row, file.c_str());
    SDL_FreeSurface(row);
}

// Colour of one pixel of a 16- or 32-bit surface, read without the engine.
struct Rgb {
    Uint8 r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
}
inline Rgb RgbOf(SDL_Color c) {
    return Rgb{c.r, c.g, c.b};
}

inline Rgb RgbAt(SDL_Surface* surface, int x, int y) {
    SDL_LockSurface(surface);
    const Uint8* p = static_cast<Uint8*>(surface->pixels) + y * surface->pitch +
                     x * surface->format->BytesPerPixel;
    Uint32 value = surface->format->BytesPerPixel == 2 ? *reinterpret_cast<const Uint16*>(p)
                                                       : *reinterpret_cast<const Uint32*>(p);
    SDL_UnlockSurface(surface);
    Rgb c{0, 0, 0};
    SDL_GetRGB(value, surface->format, &c.r, &c.g, &c.b);
    return c;
}

// How many pixels of the surface have the given colour.
inline int CountOf(SDL_Surface* surface, Rgb colour) {
    int count = 0;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            count += RgbAt(surface, x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// The smallest rectangle holding every pixel of the given colour; w and h
// are 0 when there is none.
inline SDL_Rect BoundsOf(SDL_Surface* surface, Rgb colour) {
    int minX = surface->w, minY = surface->h, maxX = -1, maxY = -1;
    for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
            if (RgbAt(surface, x, y) == colour) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) {
        return SDL_Rect{0, 0, 0, 0};
    }
    return SDL_Rect{static_cast<Sint16>(minX), static_cast<Sint16>(minY),
                    static_cast<Uint16>(maxX - minX + 1), static_cast<Uint16>(maxY - minY + 1)};
}

// Waits for something the audio thread does; gives up after ten seconds.
// The condition is an event, not an amount of time.
inline bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 10000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// Sends the audio of frameworks constructed while it lives to a raw file
// (SDL's disk driver, writing as fast as the mixer goes) and, once Count()
// is hooked in, counts the bytes the mixer has produced.
class DiskAudio {
public:
    explicit DiskAudio(const std::string& file) : output(file), mixed(0) {
        Remember("SDL_AUDIODRIVER");
        Remember("SDL_DISKAUDIOFILE");
        Remember("SDL_DISKAUDIODELAY");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
    }
    ~DiskAudio() {
        // The mixer keeps the hook past closing; a later device must not call it.
        Mix_SetPostMix(nullptr, nullptr);
        for (const auto& [name, value] : saved) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
    }
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    // Call once the framework has opened the device.
    void Count() { Mix_SetPostMix(&DiskAudio::Counted, this); }
    long Mixed() const { return mixed.load(); }
    // True once the mixer has produced `bytes` more bytes than now.
    bool WaitForMore(long bytes) {
        const long target = Mixed() + bytes;
        return WaitFor([&] { return Mixed() >= target; });
    }
    // Read after the framework has closed the device.
    bool OutputHasSound() const {
        const std::string bytes = ReadFile(output);
        for (char b : bytes) {
            if (b != 0) {
                return true;
            }
        }
        return false;
    }
    size_t OutputSize() const { return ReadFile(output).size(); }

private:
    static void Counted(void* self, Uint8*, int len) {
        static_cast<DiskAudio*>(self)->mixed += len;
    }
    void Remember(const char* name) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value != nullptr ? value : "");
    }

    std::string output;
    std::atomic<long> mixed;
    std::vector<std::pair<std::string, std::string>> saved;
};

// Matches a death test's output holding every text of `present` and none of
// `absent`.
class LogMatcher : public ::testing::MatcherInterface<const std::string&> {
public:
    LogMatcher(std::vector<std::string> present, std::vector<std::string> absent)
        : present(std::move(present)), absent(std::move(absent)) {}
    bool MatchAndExplain(const std::string& log,
                         ::testing::MatchResultListener* listener) const override {
        for (const std::string& text : present) {
            if (log.find(text) == std::string::npos) {
                *listener << "lacks \"" << text << "\"";
                return false;
            }
        }
        for (const std::string& text : absent) {
            if (log.find(text) != std::string::npos) {
                *listener << "has \"" << text << "\"";
                return false;
            }
        }
        return true;
    }
    void DescribeTo(std::ostream* os) const override {
        *os << "a log with";
        for (const std::string& text : present) {
            *os << " \"" << text << "\"";
        }
        *os << " and without";
        for (const std::string& text : absent) {
            *os << " \"" << text << "\"";
        }
    }

private:
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

inline ::testing::Matcher<const std::string&> LogHas(std::vector<std::string> present,
                                                     std::vector<std::string> absent = {}) {
    return ::testing::Matcher<const std::string&>(
        new LogMatcher(std::move(present), std::move(absent)));
}

// The lines a fatal error writes for the message, as they appear in the log.
inline std::string FatalLines(const std::string& message) {
    return "Error:\n" + message + "\n";
}

}  // namespace test
