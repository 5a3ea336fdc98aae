// Test entry: every unit test runs SDL on its dummy drivers and never shows a
// real error box, whatever display the machine has.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "SystemCalls.h"
#include "platform/MessageBox.h"

namespace {
void ErrorBoxToStderr(const char* title, const char* text) {
    std::fprintf(stderr, "[%s box] %s\n", title, text);
    std::fflush(stderr);
}
}  // namespace

// SDL.h renames main where SDL brings its own entry point (Windows), which
// then calls this one.
int main(int argc, char** argv) {
    test::SetEnv("SDL_VIDEODRIVER", "dummy");
    test::SetEnv("SDL_AUDIODRIVER", "dummy");
    Platform::SetErrorBoxPresenter(ErrorBoxToStderr);
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests re-run the binary, so the child starts clean of SDL state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
