/*
 * Starts and stops the global framework for programs without a window, keeping its settings alive
 * from start to stop.
 */
#include "QuietFramework.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "Framework.h"

namespace test {

namespace {

FrameworkSettings* settings = nullptr;

}  // namespace

bool StartQuietFramework(const char* dataDir, const char* version) {
    // Both drivers are chosen before the framework is made, because SDL reads these variables when
    // it initialises.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (chdir(dataDir) != 0) {
        std::perror(dataDir);
        return false;
    }
    std::cout.setstate(std::ios::failbit);
    settings = new FrameworkSettings();
    settings->scrW = 800;
    settings->scrH = 600;
    settings->version = version;
    new Framework(settings);
    return true;
}

void StopQuietFramework() {
    delete framework;
    delete settings;
    settings = nullptr;
}

}  // namespace test
