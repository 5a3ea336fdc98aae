// Quit signals: they reach our handler (not SDL's, which would turn them
// into a window close) whatever has started or stopped SDL, and the handler
// never blocks, however many arrive.
#include <gtest/gtest.h>

#include <functional>

#include "Framework.h"
#include "SystemCalls.h"
#include "TestSupport.h"
#include "platform/QuitSignal.h"

namespace {

using test::QuitSignal;
using test::Readable;

// Windows has no such signals: its console's Ctrl+C and close events
// (platform/windows/) go to every program on the console, so a test cannot
// send one to itself alone.
const char* const NO_QUIT_SIGNALS = "this system has no POSIX quit signals to raise";

class QuitSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::HasQuitSignals()) {
            GTEST_SKIP() << NO_QUIT_SIGNALS;
        }
    }
};

bool QuitEventQueued() {
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUITMASK) > 0;
}

struct SdlChange {
    const char* name;
    std::function<void(Framework*)> apply;
};

void PrintTo(const SdlChange& change, std::ostream* out) {
    *out << change.name;
}

class QuitSignalAfterSdlChangeTest : public ::testing::TestWithParam<SdlChange> {
protected:
    void SetUp() override {
        if (!test::HasQuitSignals()) {
            GTEST_SKIP() << NO_QUIT_SIGNALS;
        }
    }
    void TearDown() override { Platform::ClearQuitRequest(); }
};

TEST_P(QuitSignalAfterSdlChangeTest, ReachesOurHandler) {
    test::ScopedFramework instance(test::SmallSettings(true));
    GetParam().apply(instance.get());
    SDL_PumpEvents();
    ASSERT_FALSE(QuitEventQueued());

    test::RaiseQuitSignal(QuitSignal::INTERRUPT);
    EXPECT_TRUE(Platform::QuitRequested());
    EXPECT_FALSE(QuitEventQueued());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, QuitSignalAfterSdlChangeTest,
    ::testing::Values(SdlChange{"Construction", [](Framework*) {}},
                      SdlChange{"VideoRestart", [](Framework* fw) { fw->VidRestart(); }},
                      SdlChange{"FullscreenToggled", [](Framework* fw) { fw->ToggleFullscreen(); }},
                      SdlChange{"AudioOpenedLater",
                                [](Framework* fw) { fw->SetAudioDisabled(false); }}),
    [](const ::testing::TestParamInfo<SdlChange>& info) { return std::string(info.param.name); });

TEST_F(QuitSignalTest, ASignalDuringOrAfterShutDownOnlySetsTheFlag) {
    { test::ScopedFramework instance(test::SmallSettings(true)); }
    // SDL has quit; the process must survive and take note.
    test::RaiseQuitSignal(QuitSignal::TERMINATE);
    EXPECT_TRUE(Platform::QuitRequested());
    Platform::ClearQuitRequest();
}

TEST_F(QuitSignalTest, AFloodNeverBlocksAndWakesAWaitUntilCleared) {
    Platform::CatchQuitSignals();
    const int fd = Platform::QuitRequestFd();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(Readable(fd));

    // More signals than the pipe holds bytes: a handler that blocked on the
    // full pipe would hang here.
    for (int i = 0; i < 70000; ++i) {
        test::RaiseQuitSignal(QuitSignal::HANG_UP);
    }
    EXPECT_TRUE(Platform::QuitRequested());
    EXPECT_TRUE(Readable(fd));

    Platform::ClearQuitRequest();
    EXPECT_FALSE(Platform::QuitRequested());
    EXPECT_FALSE(Readable(fd));
}

}  // namespace
