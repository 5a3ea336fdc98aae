/*
 * Checks how MakeScreenshot picks, writes and reports its files, then the file helpers for
 * readability, line counting and exclusive opening. The screenshot tests run inside a scratch
 * directory that is also where relative names resolve, so each one prepares files by plain name,
 * takes shots, and compares the directory and the log with what is expected. Log comparisons cover
 * the whole log, which is why it has to be empty before the first shot.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

#include "Framework.h"
#include "MediaFiles.h"
#include "ScreenPixels.h"
#include "TestSupport.h"
#include "platform/Files.h"

namespace {

std::string ShotName(int number) {
    return "screenshot" + std::to_string(number) + ".bmp";
}

// Counts entries of every kind directly inside the directory, links and folders included, without
// descending into them. A stray extra file therefore fails a test just as a missing one does.
int FilesIn(const std::string& dir) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++count;
    }
    return count;
}

// A framework working in an empty directory of its own.
class ScreenshotTest : public ::testing::Test {
protected:
    // Both members are already built here, so this drops whatever framework start-up logged and
    // leaves only the lines caused by the test.
    ScreenshotTest() { fw.log().Clear(); }

    void Take(int times) {
        for (int i = 0; i < times; ++i) {
            fw->MakeScreenshot("screenshot");
        }
    }
    // Occupies the given numbers with a text that no bitmap could contain, so a test can read a
    // file back and tell whether a shot overwrote it.
    void Present(std::initializer_list<int> numbers) {
        for (int n : numbers) {
            test::WriteFile(ShotName(n), "taken");
        }
    }

    // Declared before fw, so the directory exists when the framework starts and is removed only
    // after the framework has shut down.
    test::ScratchDir dir;
    test::ScopedFramework fw;
};

TEST_F(ScreenshotTest, NumbersCountFromOneAndLogEachShot) {
    Take(3);
    EXPECT_TRUE(test::Exists("screenshot1.bmp"));
    EXPECT_TRUE(test::Exists("screenshot2.bmp"));
    EXPECT_TRUE(test::Exists("screenshot3.bmp"));
    EXPECT_EQ(FilesIn(dir.Path()), 3);
    EXPECT_EQ(fw.log().Lines(), std::vector<std::string>(3, "Screenshot made!"));
}

TEST_F(ScreenshotTest, GapsAreFilledFirst) {
    // With 1 and 3 occupied the first shot must land on 2. The second finds 1 to 3 in use and goes
    // to 4.
    Present({1, 3});
    Take(1);
    EXPECT_TRUE(test::Exists("screenshot2.bmp"));
    EXPECT_FALSE(test::Exists("screenshot4.bmp"));
    Take(1);
    EXPECT_TRUE(test::Exists("screenshot4.bmp"));
    EXPECT_EQ(test::ReadFile("screenshot1.bmp"), "taken");
    EXPECT_EQ(test::ReadFile("screenshot3.bmp"), "taken");
}

TEST_F(ScreenshotTest, TheTenthHasNoLeadingZero) {
    Present({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Take(1);
    EXPECT_TRUE(test::Exists("screenshot10.bmp"));
    EXPECT_EQ(FilesIn(dir.Path()), 10);
}

TEST_F(ScreenshotTest, AllHundredTakenWritesAndLogsNothing) {
    // Numbers 1 to 100 are the whole range. Once all are in use the call gives up silently: no
    // number 101, no replaced file count, no log line.
    for (int n = 1; n <= 100; ++n) {
        test::WriteFile(ShotName(n), "taken");
    }
    Take(1);
    EXPECT_EQ(FilesIn(dir.Path()), 100);
    EXPECT_EQ(fw.log().Text(), "");
}

TEST_F(ScreenshotTest, FileIsABmpOfTheScreen) {
    SDL_Rect block = {100, 50, 30, 20};
    fw->FillRect(nullptr, Color::cyan);
    fw->FillRect(&block, Color::red);
    // The last pixel of a 640 x 480 screen shows up a row or column lost at the edge, and three
    // different channel values show up swapped colours.
    fw->SetPixelColor(639, 479, SDL_MapRGB(fw->GetScreen()->format, 1, 2, 3));
    Take(1);

    SDL_Surface* shot = SDL_LoadBMP("screenshot1.bmp");
    ASSERT_NE(shot, nullptr);
    // Converts the loaded bitmap to the screen's pixel format. The result is a separate surface,
    // so the loaded one can go at once and this one needs its own free at the end.
    SDL_Surface* comparable = SDL_DisplayFormat(shot);
    SDL_FreeSurface(shot);
    ASSERT_EQ(comparable->w, fw->GetScreenW());
    ASSERT_EQ(comparable->h, fw->GetScreenH());
    // Mismatches are summed and checked once, since an expectation per pixel could report up to
    // 307200 failures.
    int differing = 0;
    for (int y = 0; y < comparable->h; ++y) {
        for (int x = 0; x < comparable->w; ++x) {
            differing +=
                test::RgbAt(comparable, x, y) == test::RgbAt(fw->GetScreen(), x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(test::RgbAt(comparable, 639, 479), (test::Rgb{1, 2, 3}));
    EXPECT_EQ(test::CountOf(comparable, test::RgbOf(Color::red)), 30 * 20);
    SDL_FreeSurface(comparable);
}

TEST_F(ScreenshotTest, UnwritableNameWarnsInsteadOfClaimingSuccess) {
    // The folder does not exist, so opening fails for a reason other than a taken name. The single
    // warning, naming number 1, shows that no further numbers are tried.
    fw->MakeScreenshot("nodir/shot");
    EXPECT_EQ(fw.log().Lines(),
              std::vector<std::string>{"Warning: Can't save screenshot: nodir/shot1.bmp!"});
    EXPECT_EQ(FilesIn(dir.Path()), 0);
}

TEST_F(ScreenshotTest, ExistingFilesThatCannotBeReadAreNeverReplaced) {
    // A file without read permission (unreadable except for root) and a link
    // to nowhere, which nobody can open for reading.
    // Windows' C++ library makes no links (OpenNewFileTest covers the
    // exclusive open there).
    std::error_code failed;
    // The error_code overload reports failure without throwing, which lets the test be skipped
    // where links cannot be made.
    std::filesystem::create_symlink("nowhere.bmp", "screenshot2.bmp", failed);
    if (failed) {
        GTEST_SKIP() << "no symbolic links here: " << failed.message();
    }
    test::WriteFile("screenshot1.bmp", "keep");
    std::filesystem::permissions("screenshot1.bmp", std::filesystem::perms::none);
    Take(1);
    EXPECT_TRUE(test::Exists("screenshot3.bmp"));
    // Writing through the dangling link would have created its target, so the target's absence
    // shows that number 2 was passed over.
    EXPECT_FALSE(test::Exists("nowhere.bmp"));
    EXPECT_TRUE(std::filesystem::is_symlink("screenshot2.bmp"));
    // Read permission has to come back before the content can be compared.
    std::filesystem::permissions("screenshot1.bmp", std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::owner_write);
    EXPECT_EQ(test::ReadFile("screenshot1.bmp"), "keep");
    EXPECT_EQ(fw.log().Lines(), std::vector<std::string>{"Screenshot made!"});
}

TEST_F(ScreenshotTest, PrefixTooLongForTheNameBufferWritesNothing) {
    // 255 characters is the longest name that fits the 256-character buffer.
    const std::string longest(255 - std::string("1.bmp").size(), 'p');
    fw->MakeScreenshot(longest);
    EXPECT_TRUE(test::Exists(longest + "1.bmp"));
    EXPECT_EQ(fw.log().Lines(), std::vector<std::string>{"Screenshot made!"});

    fw.log().Clear();
    // One more character makes the name 251 + 5 = 256 long, which leaves no room for the
    // terminating null. The warning quotes the prefix, not a finished file name.
    const std::string tooLong = longest + "p";
    fw->MakeScreenshot(tooLong);
    EXPECT_EQ(fw.log().Lines(),
              std::vector<std::string>{"Warning: Can't save screenshot, name too long: " + tooLong +
                                       "!"});
    EXPECT_EQ(FilesIn(dir.Path()), 1);
}

// --- File utilities ------------------------------------------------------------------

TEST(FilesTest, FileExistsTellsWhetherAFileCanBeRead) {
    test::ScratchDir dir;
    test::WriteFile(dir.File("here.txt"), "x");
    test::ScopedFramework fw;
    EXPECT_TRUE(fw->FileExists(dir.File("here.txt")));
    EXPECT_FALSE(fw->FileExists(dir.File("gone.txt")));
    EXPECT_FALSE(fw->FileExists(""));
}

struct LineCase {
    const char* what;
    std::string content;
    // Expected result when every line counts: the number of line ends plus one, so a final line
    // end adds an empty last line and an empty file still gives 1.
    int all;
    // Expected result when only lines whose first character is a letter count. In "1" followed by
    // 599 x, the later pieces of the long line begin with a letter but must not be counted,
    // leaving only "b".
    int letters;
};

// Counting ends at the end of the file; a line longer than 255 characters
// counts once.
TEST(FilesTest, CountLinesInFile) {
    const LineCase cases[] = {
        {"three lines, last one ended", "a\n1\nb\n", 4, 2},
        {"three lines, last one open", "a\n1\nb", 3, 2},
        {"empty file", "", 1, 0},
        {"leading blank", " a\nb\n", 3, 1},
        {"leading tab, digit, punctuation", "\ta\n7b\n#c\nZ", 4, 1},
        {"255 characters", std::string(255, 'x') + "\nb", 2, 2},
        {"256 characters", std::string(256, 'x') + "\nb", 2, 2},
        {"600 characters", std::string(600, 'x') + "\n1\nb\n", 4, 2},
        {"600 characters at the end", "1\n" + std::string(600, 'x'), 2, 1},
        {"600 characters after a digit", "1" + std::string(599, 'x') + "\nb", 2, 1},
    };
    test::ScratchDir dir;
    test::ScopedFramework fw;
    for (const LineCase& c : cases) {
        const std::string file = dir.File("lines.txt");
        test::WriteFile(file, c.content);
        EXPECT_EQ(fw->CountLinesInFile(file, false), c.all) << c.what;
        EXPECT_EQ(fw->CountLinesInFile(file, true), c.letters) << c.what;
    }
}

TEST(FilesTest, CountingAMissingFileIsFatal) {
    // There is no scratch directory here, so the test relies on the working directory holding no
    // missing.txt.
    test::ScopedFramework fw;
    test::ExpectExit(
        [&] {
            test::LogToStderr();
            fw->CountLinesInFile("missing.txt", false);
        },
        1, test::LogHas({test::FatalLines("Can't load file: missing.txt!")}));
}

// On some systems a directory can be opened for reading, yet each read fails without reaching end
// of file, so a loop that waits only for the end would never finish.
TEST(FilesTest, CountingADirectoryIsFatalInsteadOfEndless) {
    test::ScratchDir dir;
    test::ScopedFramework fw;
    test::ExpectExit(
        [&] {
            test::LogToStderr();
            fw->CountLinesInFile(dir.Path(), true);
        },
        1, test::LogHas({test::FatalLines("Can't load file: " + dir.Path() + "!")}));
}

// The screenshot writer's exclusive open: a free name is made and written
// byte for byte (no line-end translation on Windows); a taken name fails with
// EEXIST and is left alone; a name in a missing folder fails otherwise.
TEST(OpenNewFileTest, CreatesOnlyFreeNamesAndWritesBytesAsGiven) {
    test::ScratchDir dir;
    test::WriteFile("taken.bmp", "keep");
    // The length is given because the text holds a null byte; without it the string would stop
    // after six bytes. The lone line feed and the 0x1a are bytes that Windows treats specially in
    // text mode.
    const std::string bytes("a\nb\r\n\x1a\0z", 8);
    struct Case {
        const char* name;
        bool opens;
        int error;
    };
    const Case cases[] = {
        {"free.bmp", true, 0},
        {"taken.bmp", false, EEXIST},
        {"free.bmp", false, EEXIST},  // made by the first case
        {"nodir/free.bmp", false, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A successful call need not reset errno, so a value left by the previous case could
        // otherwise pass for this one's.
        errno = 0;
        std::FILE* file = Platform::OpenNewFile(c.name);
        EXPECT_EQ(file != nullptr, c.opens);
        if (file != nullptr) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            EXPECT_EQ(std::fclose(file), 0);
        } else {
            EXPECT_EQ(errno, c.error);
        }
    }
    // Read after all cases, so this also shows that the refused second open of the same name did
    // not truncate it.
    EXPECT_EQ(test::ReadFile("free.bmp"), bytes);
    EXPECT_EQ(test::ReadFile("taken.bmp"), "keep");
}

}  // namespace
