// GoogleTest as built for Windows, run under Wine through CTest: a plain
// assertion, a thread, and a death test (the suite's death tests re-run the
// program, which under Wine means a second Windows process).
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

TEST(WindowsHello, AssertionsAndThreads) {
    int value = 0;
    std::thread worker([&value] { value = 42; });
    worker.join();
    EXPECT_EQ(value, 42);
}

TEST(WindowsHello, DeathTestSeesTheChildExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(3), ::testing::ExitedWithCode(3), "");
}
