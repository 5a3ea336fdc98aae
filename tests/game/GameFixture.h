// What the game's tests share: each plays in a scratch copy of the game's
// data folder, its working directory (screenshots land there), with the
// keyboard released before and after, on the game's 800 x 600 screen.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FrameworkSettings.h"
#include "MediaFiles.h"
#include "TestSupport.h"

class GameFixture : public ::testing::Test {
protected:
    GameFixture() {
        if (!test::CopyFolder(std::string(QUELLOR_SOURCE_DIR) + "/data", dir.Path())) {
            ADD_FAILURE() << "the game's data could not be copied";
        }
        test::ReleaseAllKeys();
    }
    ~GameFixture() override { test::ReleaseAllKeys(); }

    // The game's screen; without audio unless asked.
    static FrameworkSettings GameScreen(bool audio = false) {
        FrameworkSettings settings = test::SmallSettings(!audio);
        settings.scrW = 800;
        settings.scrH = 600;
        return settings;
    }

    test::ScratchDir dir;
};
