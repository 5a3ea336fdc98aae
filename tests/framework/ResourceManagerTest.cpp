/*
 * Builds a ResourceManager on small list files and checks what it loads, how lookups answer, what
 * it logs, how the loading bar moves and which errors end the program. Loading and drawing happen
 * in the constructor, so a test writes its assets and list first and creates its FlipRecorder
 * before the manager; a later recorder would miss the flips. The manager opens the list twice,
 * once to count and once to load, and ListChangedAfterCount swaps the file between the two. One
 * fixture runs with audio off, the other with settings under which sounds load.
 */
#include "ResourceManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "FlipRecorder.h"
#include "MediaFiles.h"
#include "ScreenPixels.h"
#include "SystemCalls.h"
#include "TestSupport.h"

namespace {

const SDL_Color RED = {255, 0, 0, 0};

// Serves a list file through a named pipe to its first reader (the line
// count) and, before that reader can see the end, puts `replacement` in its
// place (or removes the name when there is none): the manager's own open then
// finds another file, or none, as if the list changed under it.
class ListChangedAfterCount {
public:
    ListChangedAfterCount(const std::string& path, const std::string& counted,
                          const std::string& replacement) {
        if (!test::MakeFifo(path)) {
            ADD_FAILURE() << "mkfifo failed";
            return;
        }
        // The strings are captured by value because the thread can outlive the constructor's
        // arguments, which may be temporaries. A thread is needed at all because opening a FIFO
        // for writing blocks until a reader opens it, and that reader comes only after this
        // constructor returns.
        writer = std::thread([path, counted, replacement] {
            const int fd = open(path.c_str(), O_WRONLY);
            if (write(fd, counted.data(), counted.size()) < 0) {
                std::perror("write");
            }
            // The name must change while the descriptor is still open. The reader meets the end of
            // the data only when the writer closes, so by then the next open of this path sees the
            // new state; closing first would leave the two in a race.
            if (replacement.empty()) {
                unlink(path.c_str());
            } else {
                std::rename(replacement.c_str(), path.c_str());
            }
            close(fd);
        });
    }
    // The thread is empty when mkfifo failed, hence the check; otherwise it must be joined, since
    // destroying a joinable std::thread terminates the process. The join waits until a reader has
    // opened the pipe, so the manager has to be created within this object's lifetime.
    ~ListChangedAfterCount() {
        if (writer.joinable()) {
            writer.join();
        }
    }
    ListChangedAfterCount(const ListChangedAfterCount&) = delete;
    ListChangedAfterCount& operator=(const ListChangedAfterCount&) = delete;

private:
    std::thread writer;
};

// Windows has no FIFO in its file system to play the changing list.
const char* const NO_FIFOS = "this system has no FIFOs";

// The framework is declared last and so is destroyed first, before the scratch directory. With
// this fixture's settings sounds and music load as null.
class ResourceManagerTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
    test::ScopedFramework fw;
};

class ResourceManagerAudioTest : public ::testing::Test {
protected:
    test::ScratchDir dir;
    test::ScopedFramework fw{test::SmallSettings(false)};
};

TEST_F(ResourceManagerTest, ListWithoutEntryLinesLoadsNothingAndLeavesTheScreenAlone) {
    test::WriteFile("list.txt", std::string("# images\n\n 1.bmp\n.hidden.bmp\n/abs/x.bmp\n"
                                            "\tpad.bmp\n9lives.bmp\n\xC3\xA9t\xC3\xA9.bmp\n") +
                                    std::string("\0nul.bmp\n", 9) + "\r\n-dash.wav");
    fw->FillRect(nullptr, RED);
    fw.log().Clear();
    test::FlipRecorder flips(test::LoadingBarWidth);
    {
        ResourceManager manager("list.txt");
        EXPECT_EQ(fw.log().Lines(), (std::vector<std::string>{"Initializing resource manager...",
                                                              "Resource manager initialized!"}));
    }
    EXPECT_EQ(flips.Flips(), 0);
    EXPECT_EQ(test::PixelAt(fw->GetScreen(), 0, 479), test::PixelOf(fw->GetScreen(), RED));
    EXPECT_EQ(test::PixelAt(fw->GetScreen(), 320, 240), test::PixelOf(fw->GetScreen(), RED));
}

TEST_F(ResourceManagerTest, SevenEntriesLoadInFileOrderWithTheBarAfterEach) {
    std::string list = "# seven images\n";
    std::vector<std::string> expectedLog = {"Initializing resource manager..."};
    // The names are out of alphabetical order, so the log shows that the list's own order is
    // followed and not a sorted one.
    for (const char* name : {"g", "a", "f", "b", "e", "c", "d"}) {
        const std::string path = std::string("gfx/") + name + ".bmp";
        test::WriteBmp(path, 4, 4, RED);
        list += path + "\n";
        expectedLog.push_back("Loaded image: " + path + "!");
    }
    expectedLog.push_back("Resource manager initialized!");
    test::WriteFile("list.txt", list);
    fw.log().Clear();
    test::FlipRecorder flips(test::LoadingBarWidth);

    ResourceManager manager("list.txt");

    // 640 / 100 = 6 pixels per percent; 100 / 7 = 14 percent per entry.
    EXPECT_EQ(flips.Values(), (std::vector<int>{84, 168, 252, 336, 420, 504, 588}));
    EXPECT_EQ(fw.log().Lines(), expectedLog);
}

// The share per entry is a whole-number division, 100 / 101 = 0, so 101 entries give 101 flips at
// width 0.
TEST_F(ResourceManagerTest, MoreThanHundredEntryLinesKeepTheBarEmpty) {
    std::string list;
    for (int i = 0; i < 101; ++i) {
        const std::string path = "i" + std::to_string(i) + ".bmp";
        test::WriteBmp(path, 1, 1, RED);
        list += path + "\n";
    }
    test::WriteFile("list.txt", list);
    test::FlipRecorder flips(test::LoadingBarWidth);

    ResourceManager manager("list.txt");

    EXPECT_EQ(flips.Values(), std::vector<int>(101, 0));
}

TEST_F(ResourceManagerTest, FontSizeLineCountsInTheTotalButIsNoEntry) {
    ASSERT_TRUE(test::WriteFont("fonts/f.ttf"));
    test::WriteBmp("a.bmp", 2, 2, RED);
    // Big begins with a letter, so the count takes it for an entry line: 100 / 3 = 33 percent per
    // entry, then 33 * 6 = 198 and 66 * 6 = 396 pixels.
    test::WriteFile("list.txt", "a.bmp\nfonts/f.ttf\nBig\n");
    test::FlipRecorder flips(test::LoadingBarWidth);

    ResourceManager manager("list.txt");

    // Three letter lines, two entries: 33 and 66 percent, never full.
    EXPECT_EQ(flips.Values(), (std::vector<int>{198, 396}));
}

// The size in force reaches the loader: compare line heights with fonts
// opened directly at the expected sizes.
TEST_F(ResourceManagerTest, FontsGetTheSizeTheirSizeLinesSelect) {
    const char* const names[] = {"first", "huge", "same", "tiny", "last"};
    for (const char* name : names) {
        ASSERT_TRUE(test::WriteFont(std::string("fonts/") + name + ".ttf"));
    }
    // Unknown word first: the default; wrong case keeps the size in force;
    // a CRLF size line still names its size; the last font has no size line.
    test::WriteFile("list.txt",
                    "fonts/first.ttf\nLarge\nfonts/huge.ttf\nHuge\nfonts/same.ttf\nhuge\n"
                    "fonts/tiny.ttf\r\nTiny\r\nfonts/last.ttf");
    ResourceManager manager("list.txt");

    // By index with names: Large is unknown and gives 14, Huge gives 40, huge in lower case keeps
    // 40, Tiny gives 5, and the missing last line keeps 5.
    const int expected[] = {14, 40, 40, 5, 5};
    for (int i = 0; i < 5; ++i) {
        TTF_Font* reference = TTF_OpenFont(test::FONT_FILE, expected[i]);
        ASSERT_NE(reference, nullptr);
        EXPECT_EQ(TTF_FontHeight(manager.GetFont(names[i])), TTF_FontHeight(reference)) << names[i];
        TTF_CloseFont(reference);
    }
}

TEST_F(ResourceManagerTest, ShortNamesDropDirectoryAndExtensionAndKeepCase) {
    // The content decides how an image is decoded; a BMP under a .jpg name
    // is enough to show how a .jpg entry is named.
    test::WriteBmp("logo.jpg", 3, 3, RED);
    test::WriteBmp("gfx/Logo.bmp", 5, 5, RED);
    test::WriteBmp("gfx/back\\slash.bmp", 7, 7, RED);
    test::WriteFile("list.txt", "logo.jpg\ngfx/Logo.bmp\ngfx/back\\slash.bmp\n");

    ResourceManager manager("list.txt");

    EXPECT_EQ(manager.GetImage("logo")->w, 3);
    EXPECT_EQ(manager.GetImage("Logo")->w, 5);
    EXPECT_EQ(manager.GetImage("back\\slash")->w, 7);
    // Lookups take the short name as it is; a path is not stripped first, so it is a miss.
    test::ExpectFatal([&] { manager.GetImage("gfx/Logo"); }, "", "Failed to get image: gfx/Logo!");
}

TEST_F(ResourceManagerTest, UnknownExtensionsEndTheProgramNamingTheExtension) {
    test::WriteBmp("ok.bmp", 2, 2, RED);
    const struct {
        const char* line;
        const char* extension;
    } cases[] = {
        {"gfx/a.b.bmp", "b.bmp"}, {"gfx.old/x.bmp", "old/x.bmp"},
        {"logo.BMP", "BMP"},      {"readme", ""},
        {"pic.png", "png"},
    };
    for (const auto& c : cases) {
        // A loaded entry first: it is released before the program ends.
        SCOPED_TRACE(c.line);
        test::WriteFile("list.txt", std::string("ok.bmp\n") + c.line + "\n");
        test::ExpectFatal([&] { ResourceManager manager("list.txt"); },
                          std::string("Extension:") + c.extension + "\n", "Unknown resource!");
    }
}

TEST_F(ResourceManagerTest, IsResTypeClassifiesByEverythingAfterTheFirstDot) {
    ResourceManager manager("/dev/null");
    // 0 to 3 stand for image, sound, music and font. A name outside these four kinds yields no
    // code but ends the program, and WAV in capitals is already outside.
    EXPECT_EQ(manager.IsResType("gfx/p1hurt0.bmp"), 0);
    EXPECT_EQ(manager.IsResType("menu.jpg"), 0);
    EXPECT_EQ(manager.IsResType("sfx/shot.wav"), 1);
    EXPECT_EQ(manager.IsResType("music/theme.ogg"), 2);
    EXPECT_EQ(manager.IsResType("fonts/font.ttf"), 3);
    EXPECT_EQ(manager.StripToRawName("gfx/p1hurt0.bmp"), "p1hurt0");
    EXPECT_EQ(manager.StripToRawName(".profile"), ".profile");
    test::ExpectFatal([&] { manager.IsResType("sfx/shot.WAV"); }, "Extension:WAV\n",
                      "Unknown resource!");
}

// The image takes the name x, and the sound is then refused even though with audio off it would
// have loaded as null. The reverse order is accepted, as NullSoundLeavesItsNameFreeForAnotherKind
// shows.
TEST_F(ResourceManagerTest, SameShortNameInTwoKindsEndsTheProgram) {
    test::WriteBmp("gfx/x.bmp", 2, 2, RED);
    test::WriteWav("sfx/x.wav");
    test::WriteFile("list.txt", "gfx/x.bmp\nsfx/x.wav\n");
    test::ExpectFatal([&] { ResourceManager manager("list.txt"); }, "Loaded image: gfx/x.bmp!\n",
                      "Two resources with same name: x!");
}

TEST_F(ResourceManagerTest, WithAudioOffSoundsAndMusicLoadAsNothing) {
    // Not even read: the files need not exist.
    test::WriteFile("list.txt", "sfx/boom.wav\nmusic/theme.ogg\nother/boom.wav\nmusic/theme.ogg\n");
    fw.log().Clear();
    test::FlipRecorder flips(test::LoadingBarWidth);

    ResourceManager manager("list.txt");

    // 100 / 4 = 25 percent and 25 * 6 = 150 pixels: an entry that loads as null still moves the
    // bar. It logs nothing, so the log holds only the constructor's two lines, and it takes no
    // name, so boom and theme may each appear twice.
    EXPECT_EQ(flips.Values(), (std::vector<int>{150, 300, 450, 600}));
    EXPECT_EQ(fw.log().Lines().size(), 2u);
    EXPECT_EQ(manager.GetSound("boom"), nullptr);
    // With audio off, a sound or song that was never listed gives null as well, where a missed
    // image or font ends the program.
    EXPECT_EQ(manager.GetSound("never-listed"), nullptr);
    EXPECT_EQ(manager.GetMusic("theme"), nullptr);
    EXPECT_EQ(manager.GetMusic("never-listed"), nullptr);
}

TEST_F(ResourceManagerTest, NullSoundLeavesItsNameFreeForAnotherKind) {
    test::WriteBmp("gfx/x.bmp", 6, 6, RED);
    test::WriteFile("list.txt", "sfx/x.wav\ngfx/x.bmp\n");
    ResourceManager manager("list.txt");
    EXPECT_EQ(manager.GetImage("x")->w, 6);
    EXPECT_EQ(manager.GetSound("x"), nullptr);
}

TEST_F(ResourceManagerTest, LookupMissesEndTheProgram) {
    test::WriteBmp("a.bmp", 2, 2, RED);
    test::WriteFile("list.txt", "a.bmp\nsfx/boom.wav\n");
    ResourceManager manager("list.txt");
    // A name is looked up within one kind: boom is listed as a sound and a is loaded as an image,
    // yet each is a miss for another kind.
    test::ExpectFatal([&] { manager.GetImage("boom"); }, "", "Failed to get image: boom!");
    test::ExpectFatal([&] { manager.GetFont("a"); }, "", "Failed to get font: a!");
}

TEST_F(ResourceManagerAudioTest, SoundsLoadAndMissesEndTheProgram) {
    test::WriteWav("sfx/boom.wav");
    test::WriteFile("list.txt", "sfx/boom.wav\n");
    ResourceManager manager("list.txt");
    EXPECT_NE(manager.GetSound("boom"), nullptr);
    test::ExpectFatal([&] { manager.GetSound("bang"); }, "", "Failed to get sound: bang!");
    test::ExpectFatal([&] { manager.GetMusic("theme"); }, "", "Failed to get song: theme!");
}

TEST_F(ResourceManagerAudioTest, SoundAfterImageOfTheSameNameIsADuplicate) {
    test::WriteWav("sfx/x.wav");
    test::WriteBmp("gfx/x.bmp", 2, 2, RED);
    test::WriteFile("list.txt", "sfx/x.wav\ngfx/x.bmp\n");
    test::ExpectFatal([&] { ResourceManager manager("list.txt"); }, "Loaded sound: sfx/x.wav!\n",
                      "Two resources with same name: x!");
}

TEST_F(ResourceManagerAudioTest, DestructionReleasesWhatWasLoaded) {
    test::WriteWav("sfx/loop.wav");
    test::WriteBmp("pic.bmp", 2, 2, RED);
    test::WriteFile("list.txt", "sfx/loop.wav\npic.bmp\n");
    auto* manager = new ResourceManager("list.txt");
    // An extra reference on the image shows whether the manager let go of
    // its own; a sound playing forever shows whether it was freed (freeing a
    // chunk stops the channels that play it).
    SDL_Surface* image = manager->GetImage("pic");
    // The count goes from 1 to 2 and the manager's release brings it back to 1, so image can still
    // be read after the delete.
    ++image->refcount;
    // The first -1 takes any free channel and the last one loops without end, so the channel
    // cannot fall silent by itself before the check.
    const int channel = Mix_PlayChannel(-1, manager->GetSound("loop"), -1);
    ASSERT_GE(channel, 0);
    fw.log().Clear();

    delete manager;

    EXPECT_EQ(image->refcount, 1);
    EXPECT_EQ(Mix_Playing(channel), 0);
    EXPECT_EQ(fw.log().Lines(), (std::vector<std::string>{"Shutting down resource manager...",
                                                          "Resource manager shut down!"}));
    SDL_FreeSurface(image);
}

TEST_F(ResourceManagerTest, MissingListEndsTheProgramAtTheCount) {
    test::ExpectFatal([&] { ResourceManager manager("missing.txt"); },
                      "Initializing resource manager...\n", "Can't load file: missing.txt!");
}

TEST_F(ResourceManagerTest, ListThatCannotBeOpenedAfterTheCountEndsTheProgram) {
    if (!test::HasFifos()) {
        GTEST_SKIP() << NO_FIFOS;
    }
    test::ExpectFatal(
        [&] {
            // The count reads pic.bmp from the pipe, then the name is removed because the
            // replacement is empty, and the manager's own open fails.
            ListChangedAfterCount list("list.txt", "pic.bmp\n", "");
            ResourceManager manager("list.txt");
        },
        "", "Can't open resource input file: list.txt!");
}

TEST_F(ResourceManagerTest, EntriesFoundAfterACountOfZeroDrawAnEmptyBar) {
    if (!test::HasFifos()) {
        GTEST_SKIP() << NO_FIFOS;
    }
    test::WriteBmp("pic.bmp", 2, 2, RED);
    test::WriteFile("replacement.txt", "pic.bmp\n");
    test::FlipRecorder flips(test::LoadingBarWidth);
    {
        // The count sees no entry line, then the load finds one. A total of 0 cannot be divided
        // into shares, so the single flip shows width 0 while the image still loads. At the end of
        // the scope the manager goes first, then the helper joins its thread.
        ListChangedAfterCount list("list.txt", "# nothing yet\n", "replacement.txt");
        ResourceManager manager("list.txt");
        EXPECT_EQ(manager.GetImage("pic")->w, 2);
    }
    EXPECT_EQ(flips.Values(), std::vector<int>{0});
}

TEST_F(ResourceManagerTest, LoadingBarScalesByWholeHundredthsAndStaysOnScreen) {
    ResourceManager manager("/dev/null");
    test::FlipRecorder flips(test::LoadingBarWidth);
    for (int percent : {0, 1, 50, 100, 101, -5, 100000}) {
        manager.DrawLoadingBar(percent);
    }
    // Percent is limited to 0..100 and then multiplied by 6: 50 gives 300, 101 and 100000 give
    // 600, -5 gives 0. A full bar is 600 pixels wide, not 640, because 640 / 100 is cut to 6.
    EXPECT_EQ(flips.Values(), (std::vector<int>{0, 6, 300, 600, 600, 0, 600}));
}

}  // namespace
