// Quit signals: they reach our handler (not SDL's, which would turn them
// into a window close) whatever has started or stopped SDL, and the handler
// never blocks, however many arrive.
#include <poll.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include "Framework.h"
#include "TestSupport.h"
#include "platform/QuitSignal.h"

namespace {

bool Readable(int fd) {
    pollfd source = {fd, POLLIN, 0};
    return poll(&source, 1, 0) == 1 && (source.revents & POLLIN) != 0;
}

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
    void TearDown() override { Platform::ClearQuitRequest(); }
};

TEST_P(QuitSignalAfterSdlChangeTest, ReachesOurHandler) {
    test::ScopedFramework instance(test::SmallSettings(true));
    GetParam().apply(instance.get());
    SDL_PumpEvents();
    ASSERT_FALSE(QuitEventQueued());

    std::raise(SIGINT);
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

TEST(QuitSignalTest, ASignalDuringOrAfterShutDownOnlySetsTheFlag) {
    { test::ScopedFramework instance(test::SmallSettings(true)); }
    // SDL has quit; the process must survive and take note.
    std::raise(SIGTERM);
    EXPECT_TRUE(Platform::QuitRequested());
    Platform::ClearQuitRequest();
}

TEST(QuitSignalTest, AFloodNeverBlocksAndWakesAWaitUntilCleared) {
    Platform::CatchQuitSignals();
    const int fd = Platform::QuitRequestFd();
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(Readable(fd));

    // More signals than the pipe holds bytes: a handler that blocked on the
    // full pipe would hang here.
    for (int i = 0; i < 70000; ++i) {
        std::raise(SIGHUP);
    }
    EXPECT_TRUE(Platform::QuitRequested());
    EXPECT_TRUE(Readable(fd));

    Platform::ClearQuitRequest();
    EXPECT_FALSE(Platform::QuitRequested());
    EXPECT_FALSE(Readable(fd));
}

}  // namespace
