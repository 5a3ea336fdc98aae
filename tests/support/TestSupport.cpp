/*
 * Sets up and takes down what a test shares with the whole process: the buffer behind std::cout,
 * the framework's tick source and SDL's key array. The capture and clock objects install their
 * replacement when made and remove it when destroyed, so their lifetimes must nest. The death test
 * helpers build on each other: ExpectFatal makes a pattern with FatalPattern, sends the child's
 * log to standard error and leaves the check to ExpectExit.
 */
#include "TestSupport.h"

#include <iostream>
#include <utility>

#include "SystemCalls.h"

namespace test {

FrameworkSettings SmallSettings(bool audioDisabled) {
    FrameworkSettings settings;
    settings.fullscreen = false;
    settings.audioDisabled = audioDisabled;
    return settings;
}

// rdbuf installs the new buffer and returns the old one, kept for the destructor. buffer is
// declared before previous and so exists by now.
LogCapture::LogCapture() : previous(std::cout.rdbuf(buffer.rdbuf())) {}

LogCapture::~LogCapture() {
    // Must happen before buffer is destroyed, or std::cout would write into a dead stream.
    std::cout.rdbuf(previous);
}

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(buffer.str());
    std::string line;
    // A final line break adds no empty line: "a\nb\n" gives two lines, as does "a\nb".
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// capture is declared before instance, so it already listens while the Framework is constructed,
// and it is destroyed only after the destructor body has deleted the Framework.
ScopedFramework::ScopedFramework(FrameworkSettings settings) : instance(new Framework(&settings)) {}

ScopedFramework::~ScopedFramework() {
    delete instance;
}

namespace {
// One time for all FakeClock objects, since the tick source is a plain function without an object:
// a second clock would overwrite the first one's time.
Uint32 fakeNow = 0;
Uint32 FakeTicks() {
    return fakeNow;
}
}  // namespace

FakeClock::FakeClock(Uint32 start) {
    fakeNow = start;
    Framework::SetTickSource(FakeTicks);
}

FakeClock::~FakeClock() {
    Framework::SetTickSource(nullptr);
}

void FakeClock::Set(Uint32 ms) {
    fakeNow = ms;
}

void FakeClock::Advance(Uint32 ms) {
    fakeNow += ms;
}

Uint32 FakeClock::Now() const {
    return fakeNow;
}

void AdvanceSteps(Uint32 steps) {
    StepClock& clock = framework->GetStepClock();
    clock.SetStep(clock.GetStep() + steps);
}

void SetKey(SDLKey key, bool down) {
    int numKeys = 0;
    Uint8* keys = SDL_GetKeyState(&numKeys);
    // Keys past the end of SDL's array are ignored rather than written out of bounds.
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

void LogToStderr() {
    std::cout.rdbuf(std::cerr.rdbuf());
}

std::string Literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Puts a backslash before each character with a meaning in regular expressions: "a.b"
        // becomes "a\.b".
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

namespace {
// The most characters of a message the error box shows.
const size_t ERROR_BOX_TEXT = 259;
}  // namespace

std::string FatalLines(const std::string& message) {
    return "Error:\n" + message + "\n";
}

std::string FatalPattern(const std::string& before, const std::string& message) {
    // Only the box line is cut: a message of 300 characters appears there with its first 259, then
    // whole in FatalLines. Everything is escaped together, so before and message are plain text,
    // not patterns.
    return Literal(before + "[Error box] " + message.substr(0, ERROR_BOX_TEXT) + "\n" +
                   FatalLines(message));
}

namespace {
const char* const NO_DEATH_TEST_OUTPUT =
    "a death test's standard error does not reach the test here (Wine)";
}  // namespace

void ExpectExit(const std::function<void()>& statement, int status, const std::string& pattern) {
    ExpectExit(statement, status, ::testing::ContainsRegex(pattern));
}

void ExpectExit(const std::function<void()>& statement, int status,
                const ::testing::Matcher<const std::string&>& output) {
    if (!DeathTestsSeeOutput()) {
        // GTEST_SKIP returns from this function only, so the caller carries on.
        GTEST_SKIP() << NO_DEATH_TEST_OUTPUT;
    }
    EXPECT_EXIT(statement(), testing::ExitedWithCode(status), output);
}

void ExpectFatal(const std::function<void()>& statement, const std::string& before,
                 const std::string& message) {
    ExpectExit(
        [&] {
            // Runs in the death test's child, before the statement, so the parent's std::cout
            // keeps its buffer.
            LogToStderr();
            statement();
        },
        1, FatalPattern(before, message));
}

namespace {

// Looks for each text on its own, so their order in the log does not matter, and stops at the
// first text that decides against the log, naming it for the failure message. An empty text counts
// as found in any log.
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

}  // namespace

::testing::Matcher<const std::string&> LogHas(std::vector<std::string> present,
                                              std::vector<std::string> absent) {
    // The Matcher takes ownership of the new LogMatcher and deletes it.
    return ::testing::Matcher<const std::string&>(
        new LogMatcher(std::move(present), std::move(absent)));
}

}  // namespace test
