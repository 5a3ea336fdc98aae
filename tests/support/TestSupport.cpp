#include "TestSupport.h"

#include <gtest/gtest.h>

#include <iostream>

namespace test {

FrameworkSettings SmallSettings(bool audioDisabled) {
    FrameworkSettings settings;
    settings.fullscreen = false;
    settings.audioDisabled = audioDisabled;
    return settings;
}

LogCapture::LogCapture() : previous(std::cout.rdbuf(buffer.rdbuf())) {}

LogCapture::~LogCapture() { std::cout.rdbuf(previous); }

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(buffer.str());
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

ScopedFramework::ScopedFramework(FrameworkSettings settings)
    : instance(new Framework(&settings)) {}

ScopedFramework::~ScopedFramework() { delete instance; }

namespace {
Uint32 fakeNow = 0;
Uint32 FakeTicks() { return fakeNow; }
}  // namespace

FakeClock::FakeClock(Uint32 start) {
    fakeNow = start;
    Framework::SetTickSource(FakeTicks);
}

FakeClock::~FakeClock() { Framework::SetTickSource(nullptr); }

void FakeClock::Set(Uint32 ms) { fakeNow = ms; }

void FakeClock::Advance(Uint32 ms) { fakeNow += ms; }

Uint32 FakeClock::Now() const { return fakeNow; }

void SetKey(SDLKey key, bool down) {
    int numKeys = 0;
    Uint8* keys = SDL_GetKeyState(&numKeys);
    if (key < numKeys) {
        keys[key] = down ? 1 : 0;
    }
}

void ReleaseAllKeys() {
    int numKeys = 0;
    Uint8* keys = SDL_GetKeyState(&numKeys);
    for (int i = 0; i < numKeys; ++i) {
        keys[i] = 0;
    }
}

void LogToStderr() { std::cout.rdbuf(std::cerr.rdbuf()); }

std::string Literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string FatalPattern(const std::string& before, const std::string& message) {
    return Literal(before + "[Error box] " + message + "\nError:\n" + message);
}

void ExpectFatal(const std::function<void()>& statement, const std::string& before,
                 const std::string& message) {
    EXPECT_EXIT(
        {
            LogToStderr();
            statement();
        },
        testing::ExitedWithCode(1), FatalPattern(before, message));
}

}  // namespace test
