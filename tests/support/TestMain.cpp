// Test entry: every unit test runs SDL on its dummy drivers and never shows a
// real error box, whatever display the machine has.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/MessageBox.h"

namespace {
void ErrorBoxToStderr(const char* title, const char* text) {
    std::fprintf(stderr, "[%s box] %s\n", title, text);
    std::fflush(stderr);
}
}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Platform::SetErrorBoxPresenter(ErrorBoxToStderr);
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests re-run the binary, so the child starts clean of SDL state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
