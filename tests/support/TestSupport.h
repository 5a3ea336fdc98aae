// The unit tests' harness: a framework on SDL's dummy drivers made for one
// test, its log captured as lines, a real-time clock and the step clock
// moved by hand, keys pressed by writing SDL's key state array, and the
// checks of a death test that ends the program through a fatal error.
//
// Next to it, each for what its name says: ScreenPixels.h (surfaces, pixels
// read back), AudioOutput.h (mixer chunks, what the device played),
// MediaFiles.h (scratch folders, media files written on the spot) and
// FlipRecorder.h (what the screen showed at each flip). ScreenPixels.h and
// AudioOutput.h come with this header, since most drawing and sound tests
// want them.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "AudioOutput.h"
#include "Framework.h"
#include "ScreenPixels.h"

namespace test {

// Settings for a small windowed framework; audio off unless asked for.
FrameworkSettings SmallSettings(bool audioDisabled = true);

// Captures everything Framework::Output writes while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    std::string Text() const { return buffer.str(); }
    void Clear() { buffer.str(""); }

private:
    std::ostringstream buffer;
    std::streambuf* previous;
};

// A framework built for one test and destroyed with it; its log is captured.
class ScopedFramework {
public:
    explicit ScopedFramework(FrameworkSettings settings = SmallSettings());
    ~ScopedFramework();
    ScopedFramework(const ScopedFramework&) = delete;
    ScopedFramework& operator=(const ScopedFramework&) = delete;

    Framework* operator->() const { return instance; }
    Framework* get() const { return instance; }
    LogCapture& log() { return capture; }

private:
    LogCapture capture;
    Framework* instance;
};

// A tick source the test sets by hand; installed while it lives. It stands
// in for the real clock (Framework::GetTicks), which times the frame loop.
class FakeClock {
public:
    explicit FakeClock(Uint32 start = 1000);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(Uint32 ms);
    void Advance(Uint32 ms);
    Uint32 Now() const;
};

// Moves the framework's step clock on by that many steps, as that many
// frames of Framework::Run would.
void AdvanceSteps(Uint32 steps);

// Presses or releases a key in SDL's live key state array, as the event pump
// would; the framework reads that same array.
void SetKey(SDLKey key, bool down);
void ReleaseAllKeys();

// --- Death tests --------------------------------------------------------------
// A fatal error shows the error box, whose stand-in in the test binary prints
// "[Error box] " and the box text (the message's first 259 characters) on
// standard error, then logs "Error:" and the message on lines of their own.

// Sends the log to standard error, where the death test's pattern can see it.
// Call it at the start of the statement that dies.
void LogToStderr();

// Escapes a literal text for a death test's regular expression.
std::string Literal(const std::string& text);

// The lines a fatal error logs for message, line breaks included.
std::string FatalLines(const std::string& message);

// The pattern of what standard error shows when the program ends with message
// right after the log lines in before (each ending with a line break, or
// none): the error box stand-in's line, then FatalLines(message).
std::string FatalPattern(const std::string& before, const std::string& message);

// EXPECT_EXIT of statement with the exit status and what standard error must
// show (a regular expression, or a matcher such as LogHas). Where a death
// test's output cannot be read (DeathTestsSeeOutput), it checks nothing and
// marks the test skipped with the reason; the test's other checks still run.
void ExpectExit(const std::function<void()>& statement, int status, const std::string& pattern);
void ExpectExit(const std::function<void()>& statement, int status,
                const ::testing::Matcher<const std::string&>& output);

// A death test: statement must end the program with status 1 and message,
// right after the log lines in before (as for FatalPattern).
void ExpectFatal(const std::function<void()>& statement, const std::string& before,
                 const std::string& message);

// Matches a death test's output that holds every text of present and none of
// absent, anywhere in it.
::testing::Matcher<const std::string&> LogHas(std::vector<std::string> present,
                                              std::vector<std::string> absent = {});

}  // namespace test
